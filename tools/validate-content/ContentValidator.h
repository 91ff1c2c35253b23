#pragma once
// Loads every content file the way the game would and counts the errors: layer names, the scene
// list and each scene, every template under Prefabs/, every sound definition under sounds/.
#include <filesystem>

namespace engine {
class TypeRegistry;
}

struct ValidationReport {
    int files = 0;
    int errors = 0;
};

// Errors are written to the engine log (standard error), one line each.
ValidationReport ValidateContent(const std::filesystem::path& contentRoot, engine::TypeRegistry& registry);
