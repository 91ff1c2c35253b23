#include "GameTypes.h"

#include "content/TypeRegistry.h"
#include "effects/RegisterColliderTypes.h"
#include "session/RegisterNavigationTypes.h"
#include "types/NavigationTypes.h"
#include "types/PhysicsTypes.h"

// Each engine server's components (app/types/) and each game subsystem register here. Add one call
// per registration function; keep them in dependency order (engine first).
void RegisterGameTypes(engine::TypeRegistry& registry) {
    RegisterPhysicsTypes(registry);
    RegisterNavigationTypes(registry);
    RegisterColliderTypes(registry);
    RegisterNavigationGroupTypes(registry);
}
