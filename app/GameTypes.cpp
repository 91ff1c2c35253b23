#include "GameTypes.h"

#include "content/TypeRegistry.h"

void RegisterGameTypes(engine::TypeRegistry& registry) {
    static_cast<void>(registry); // modules add their registration calls here as they arrive
}
