#include "GameTypes.h"

#include "content/TypeRegistry.h"

// Each engine server's components (app/types/) and each game subsystem register here. Add one call
// per registration function; keep them in dependency order (engine first).
void RegisterGameTypes(engine::TypeRegistry& registry) {
    static_cast<void>(registry);
}
