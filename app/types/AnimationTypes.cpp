/*
 * Binds the content keys "controller" and "speed" to members of AnimationController and registers
 * that component under the name content uses for it.
 */
#include "types/AnimationTypes.h"

#include "animation/AnimationController.h"
#include "content/TypeRegistry.h"

using namespace engine;

namespace {

void DescribeAnimationController(TypeBuilder<AnimationController>& t) {
    t.Field("controller", &AnimationController::controller);
    t.Field("speed", &AnimationController::speed);
}

} // namespace

void RegisterAnimationTypes(TypeRegistry& registry) {
    registry.Register<AnimationController>("AnimationController", &DescribeAnimationController);
}
