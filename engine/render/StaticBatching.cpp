/*
 * Forwards a merge request to the render system found through the root object's runtime.
 */
#include "render/StaticBatching.h"

#include "core/GameObject.h"
#include "render/RenderSystem.h"

namespace engine {

StaticBatchId StaticBatching::Combine(GameObject& root) {
    RenderSystem* system = RenderSystem::For(root.runtime());
    return system ? system->BatchStatic(root) : 0;
}

} // namespace engine
