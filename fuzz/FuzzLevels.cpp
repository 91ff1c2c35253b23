// The level nodes' parameters.
#include <vector>

#include "FuzzInput.h"
#include "GameTypes.h"
#include "content/TypeRegistry.h"
#include "session/LevelCatalog.h"

// Parses the input as a level list against the game's registered types. The registry is filled
// once, on the first call, and shared by later inputs, while levels and error start empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::TypeRegistry& registry = [] () -> engine::TypeRegistry& {
        RegisterGameTypes(engine::TypeRegistry::Global());
        return engine::TypeRegistry::Global();
    }();
    std::vector<LevelParameters> levels;
    std::string error;
    LevelCatalog::Parse("levels.json", std::string(AsText(data, size)), registry, levels, error);
    return 0;
}
