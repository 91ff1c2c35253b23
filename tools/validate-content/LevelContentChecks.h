#pragma once
// The level flow's own content rules, beyond what loading checks: tile-map rooms (see RoomTileMap)
// and the level nodes' parameters (content/Levels/levels.json).
#include <filesystem>
#include <string>

namespace engine {
class Template;
class TypeRegistry;
} // namespace engine

// One error line per problem (file, JSON location, object, reason); returns the number of problems.
int CheckRooms(const engine::Template& scene, const std::string& file);
int CheckLevels(const std::filesystem::path& contentRoot, const engine::TypeRegistry& registry);
// What a level run needs of scene 0 (the world map): the menu controller and the session
// controller that start a level, and a world manager whose worlds name scenes of the list for every
// level's world.
int CheckWorldMap(const engine::Template& worldMap, const std::string& file, const std::filesystem::path& contentRoot,
                  const engine::TypeRegistry& registry, size_t sceneCount);
