/*
 * Registers each setting of an area with the type builder, under a string key equal to the name of
 * the member it fills.
 */
#include "session/AreaDefinition.h"

void AreaDefinition::Describe(engine::TypeBuilder<AreaDefinition>& t) {
    t.Field("name", &AreaDefinition::name);
    t.Field("agentRadius", &AreaDefinition::agentRadius);
    t.Field("agentHeight", &AreaDefinition::agentHeight);
    t.Field("navArea", &AreaDefinition::navArea);
    t.Field("fly", &AreaDefinition::fly);
    t.Field("maxSlope", &AreaDefinition::maxSlope);
    t.Field("maxStep", &AreaDefinition::maxStep);
}
