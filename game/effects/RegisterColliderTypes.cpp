/*
 * Registers the collider dictionary and dynamics managers under the names by which the type
 * registry knows them.
 */
#include "effects/RegisterColliderTypes.h"

#include "content/TypeRegistry.h"
#include "effects/ColliderDictionaryManager.h"
#include "effects/DynamicsManager.h"

void RegisterColliderTypes(engine::TypeRegistry& registry) {
    registry.Register<ColliderDictionaryManager>("ColliderDictionaryManager");
    registry.Register<DynamicsManager>("DynamicsManager");
}
