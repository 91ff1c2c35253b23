/*
 * Checks rules that span several components or files, working on the component prototypes of
 * templates that are already loaded. Each check finds the components it needs by dynamic_cast,
 * logs one error line per problem and returns how many it logged, keeping no state between calls.
 * CheckRooms looks at one scene by itself, CheckLevels at the level list, and CheckWorldMap ties
 * the levels to the worlds of scene 0 and the length of the scene list. CheckWorldMap does not log
 * a level list that fails to load, so CheckLevels has to be run as well.
 */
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
#include "session/SinglePlayerGameController.h"
#include "session/SinglePlayerLevelManager.h"
#include "session/SinglePlayerWorldManager.h"
#include "ui/MenusController.h"

namespace {

// JSON pointer of a scene node: roots sit under /objects, children under their parent's
// "children", both in file order (nodes are stored parents first, in the order they were read).
// Nodes copied from a nested "template" have no place of their own in the file; they point at
// the copy's root, whose children the count then no longer matches, so the object's name is
// reported as well.
std::string NodePointer(const engine::Template& scene, int index) {
    // The position is the number of earlier nodes with the same parent. With parents -1, 0, 0, -1,
    // node 2 has one earlier sibling and gives /objects/0/children/1, and node 3 has one earlier
    // root and gives /objects/1. The recursion climbs to a root, whose parent is negative, and
    // ends because parents are stored before their children.
    const auto& nodes = scene.nodes();
    const int parent = nodes[static_cast<size_t>(index)].parent;
    int position = 0;
    for (int i = 0; i < index; ++i)
        if (nodes[static_cast<size_t>(i)].parent == parent) ++position;
    if (parent < 0) return fmt::format("/objects/{}", position);
    return fmt::format("{}/children/{}", NodePointer(scene, parent), position);
}

} // namespace

int CheckRooms(const engine::Template& scene, const std::string& file) {
    int problems = 0;
    const auto& nodes = scene.nodes();
    for (size_t n = 0; n < nodes.size(); ++n) {
        const engine::TemplateNode& node = nodes[n];
        const RoomTileMap* map = nullptr;
        const LevelRoom* room = nullptr;
        size_t mapIndex = 0;
        for (size_t i = 0; i < node.components.size(); ++i) {
            // A component without a prototype gives null here, and dynamic_cast of null is null,
            // so it is passed over.
            const engine::Component* c = node.components[i].prototype.get();
            if (auto* m = dynamic_cast<const RoomTileMap*>(c)) {
                map = m;
                mapIndex = i;
            }
            if (auto* r = dynamic_cast<const LevelRoom*>(c)) room = r;
        }
        // A node is checked as a room only if it has a tile map; a LevelRoom without one is not
        // reported.
        if (!map) continue;
        std::vector<RoomTileMap::Problem> lines = RoomTileMap::Check(map->rows, map->doorOrder);
        if (!room) lines.push_back({"", "a tile map without a LevelRoom after it"});
        const auto sides = RoomTileMap::DoorSides(map->rows, map->doorOrder);
        // Every room is left through its EAST door.
        if (room && std::find(sides.begin(), sides.end(), E_DOOR_DIRECTION::EAST) == sides.end())
            lines.push_back({"rows", "the room has no EAST door, so it can never be left"});
        // Points at the tile map component, and a problem's own place is added behind it, as in
        // /objects/0/components/1/rows. If that place is empty, the slash is left out too.
        const std::string at = fmt::format("{}/components/{}", NodePointer(scene, static_cast<int>(n)), mapIndex);
        for (const RoomTileMap::Problem& l : lines)
            engine::Log::Error(fmt::format("{}: {}{}{}: room '{}': {}", file, at, l.where.empty() ? "" : "/", l.where,
                                           node.name, l.reason));
        problems += static_cast<int>(lines.size());
    }
    return problems;
}

int CheckLevels(const std::filesystem::path& contentRoot, const engine::TypeRegistry& registry) {
    // Content without a level list is allowed and counts as no problem.
    if (!std::filesystem::exists(contentRoot / LevelCatalog::kResourcePath)) return 0;
    std::vector<LevelParameters> levels;
    std::string error;
    // Load gives back a single error text, so a broken list counts as one problem. The levels
    // themselves are not used here.
    if (!LevelCatalog::Load(contentRoot, registry, levels, error)) {
        engine::Log::Error(error);
        return 1;
    }
    return 0;
}

namespace {

// Returns the first match in node order, derived classes included, or null. The pointer refers
// into the scene's prototypes and is valid only as long as the template lives.
template <typename T> const T* FindComponent(const engine::Template& scene) {
    for (const engine::TemplateNode& node : scene.nodes())
        for (const engine::TemplateComponent& c : node.components)
            if (auto* found = dynamic_cast<const T*>(c.prototype.get())) return found;
    return nullptr;
}

} // namespace

int CheckWorldMap(const engine::Template& worldMap, const std::string& file, const std::filesystem::path& contentRoot,
                  const engine::TypeRegistry& registry, size_t sceneCount) {
    int problems = 0;
    // Logs and counts in one place, so the result always equals the number of lines written.
    const auto problem = [&](std::string_view reason) {
        engine::Log::Error(fmt::format("{}: /objects: {}", file, reason));
        ++problems;
    };
    if (!FindComponent<MenusController>(worldMap))
        problem("the world map (scene 0) has no MenusController, so no level can be started");
    if (!FindComponent<SinglePlayerGameController>(worldMap))
        problem("the world map (scene 0) has no SinglePlayerGameController, so no level can be started");
    const SinglePlayerWorldManager* worlds = FindComponent<SinglePlayerWorldManager>(worldMap);
    std::vector<LevelParameters> levels;
    std::string error;
    // Without a world manager or levels there is nothing to compare. The error text is dropped, as
    // CheckLevels is the one that logs a list that exists but does not load.
    if (!worlds || !LevelCatalog::Load(contentRoot, registry, levels, error)) return problems;
    std::vector<E_WORLD> checked;
    for (const LevelParameters& level : levels) {
        // Each world type is looked up once, so ten levels sharing a broken world give one line,
        // which names the first of them.
        if (std::find(checked.begin(), checked.end(), level.worldType) != checked.end()) continue;
        checked.push_back(level.worldType);
        const SinglePlayerWorldManager::WorldDefinition* world = nullptr;
        // There is no early exit, so if two definitions have the same type, the last one is
        // checked.
        for (const auto& w : worlds->worldDefinitions)
            if (w.worldType == level.worldType) world = &w;
        // Scene 0 is the map itself, so a world's index must lie between 1 and sceneCount - 1.
        // With a list of one scene, a world at index 1 is reported because 1 >= 1. The test for <=
        // 0 comes first, so a negative index is not converted to an unsigned number.
        if (!world)
            problem(fmt::format("level {}: the SinglePlayerWorldManager has no world for its worldType", level.nodeID));
        else if (world->buildIndex <= 0 || static_cast<size_t>(world->buildIndex) >= sceneCount)
            problem(fmt::format("level {}: its world is scene {}, which Scenes/scenes.json does not list", level.nodeID,
                                world->buildIndex));
    }
    return problems;
}
