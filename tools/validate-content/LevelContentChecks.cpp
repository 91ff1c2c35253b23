#include "LevelContentChecks.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "content/Template.h"
#include "core/Component.h"
#include "core/Log.h"
#include "session/BossRoom.h"
#include "session/LevelCatalog.h"
#include "session/LevelRoom.h"
#include "session/RoomTileMap.h"
#include "session/SinglePlayerLevelManager.h"

int CheckRooms(const engine::Template& scene, const std::string& file) {
    int problems = 0;
    for (const engine::TemplateNode& node : scene.nodes()) {
        const RoomTileMap* map = nullptr;
        const LevelRoom* room = nullptr;
        for (const engine::TemplateComponent& c : node.components) {
            if (auto* m = dynamic_cast<const RoomTileMap*>(c.prototype.get())) map = m;
            if (auto* r = dynamic_cast<const LevelRoom*>(c.prototype.get())) room = r;
        }
        if (!map) continue;
        std::vector<std::string> lines;
        RoomTileMap::Check(map->rows, map->doorOrder, lines);
        if (!room) lines.push_back("a tile map without a LevelRoom after it");
        const auto sides = RoomTileMap::DoorSides(map->rows, map->doorOrder);
        // Every room is left through its EAST door.
        if (room && std::find(sides.begin(), sides.end(), E_DOOR_DIRECTION::EAST) == sides.end())
            lines.push_back("the room has no EAST door, so it can never be left");
        for (const std::string& l : lines) engine::Log::Error(fmt::format("{}: room '{}': {}", file, node.name, l));
        problems += static_cast<int>(lines.size());
    }
    return problems;
}

int CheckLevels(const std::filesystem::path& contentRoot, const engine::TypeRegistry& registry) {
    if (!std::filesystem::exists(contentRoot / LevelCatalog::kResourcePath)) return 0;
    std::vector<LevelParameters> levels;
    std::string error;
    if (!LevelCatalog::Load(contentRoot, registry, levels, error)) {
        engine::Log::Error(error);
        return 1;
    }
    return 0;
}
