#pragma once
// The level nodes' parameters, read from content/Levels/levels.json:
//   {"levels": [{"nodeID": 0, "worldType": "FOREST", "numRooms": 8, "difficultyProgression": [[0, 0], [1, 1]],
//                "minDifficulty": 2, "maxDifficulty": 6, "enemyChoices": [{"type": "GRUNT", ...}], ...}]}
#include <filesystem>
#include <string>
#include <vector>

#include "session/LevelParameters.h"

namespace engine {
class TypeRegistry;
}

class LevelCatalog {
public:
    static constexpr const char* kResourcePath = "Levels/levels.json";

    // False with one line in `error` (file, JSON location, reason) when the file cannot be used;
    // also refuses two levels with the same nodeID.
    static bool Load(const std::filesystem::path& contentRoot, const engine::TypeRegistry& registry,
                     std::vector<LevelParameters>& out, std::string& error);
    static bool Parse(const std::string& fileName, const std::string& text, const engine::TypeRegistry& registry,
                      std::vector<LevelParameters>& out, std::string& error);
    // The level with that nodeID, or nullptr.
    static const LevelParameters* Find(const std::vector<LevelParameters>& levels, int nodeID);
};
