/*
 * Makes NavAgent available to content: the describe function ties string keys to the agent's
 * members, and the registration function passes it on together with the names of the avoidance
 * levels.
 */
#include "types/NavigationTypes.h"

#include "content/TypeRegistry.h"
#include "navigation/NavAgent.h"

using namespace engine;

namespace {

// "areaMask": bit i = navigation area i (SMALL 0, MEDIUM 1, FLY 2, LARGE 3); enemies usually set it
// from their navigation group in code.
void DescribeNavAgent(TypeBuilder<NavAgent>& t) {
    t.Field("speed", &NavAgent::speed);
    t.Field("acceleration", &NavAgent::acceleration);
    t.Field("angularSpeed", &NavAgent::angularSpeed);
    t.Field("stoppingDistance", &NavAgent::stoppingDistance);
    t.Field("radius", &NavAgent::radius);
    t.Field("height", &NavAgent::height);
    t.Field("avoidance", &NavAgent::avoidance);
    // Areas combine by adding their bits: areas 0 and 2 give 1 + 4 = 5, and all four named areas
    // give 15.
    t.Field("areaMask", &NavAgent::areaMask);
    t.Field("updatePosition", &NavAgent::updatePosition);
    t.Field("updateRotation", &NavAgent::updateRotation);
}

} // namespace

void RegisterNavigationTypes(TypeRegistry& registry) {
    // Content uses these strings, so changing one changes what content must write even if the
    // enumerator stays.
    registry.RegisterEnum<NavAvoidance>("NavAvoidance", {{"None", NavAvoidance::None},
                                                         {"Low", NavAvoidance::Low},
                                                         {"Medium", NavAvoidance::Medium},
                                                         {"High", NavAvoidance::High}});
    registry.Register<NavAgent>("NavAgent", &DescribeNavAgent);
}
