/*
 * Builds a room from rows of characters: floors, walls, crates, cover, doors, spawn markers,
 * patrol nodes and the scenery around it. OnCreate runs Expand once. Expand has Check list the
 * map's problems and builds nothing if there are any, so the code after it can count on known
 * tiles and rows of equal width. TileCentre turns column and row into a position. Child makes
 * objects inactive; they receive their components and values first, and the top-level ones are
 * switched on at the very end. DoorSides settles the order of the LevelRoom's doors.
 */
#include "session/RoomTileMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "audio/AudioSource.h"
#include "core/GameObject.h"
#include "core/LayerNames.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "core/Transform.h"
#include "math/Rotation.h"
#include "audio/AudioSource.h"
#include "physics/BoxCollider.h"
#include "render/MeshRenderer.h"
#include "render/WorldTextRenderer.h"
#include "session/CoverPiece.h"
#include "session/Door.h"
#include "session/DoorVisual.h"
#include "session/EnemySpawnController.h"
#include "session/InteriorDoor.h"
#include "session/LevelRoom.h"
#include "session/PatrolRoute.h"
#include "session/RoomNumberMarker.h"
#include "session/SlidingDoorPanel.h"
#include "ui/LayoutSwap.h"
#include "ui/LayoutToggle.h"

namespace {

// Space is a gap, '.' bare floor, '#' wall, 'o' crate, 'c' cover, 'x' spawn marker, 't' turret
// spawn marker, digits patrol nodes, 'i' interior door, 'a' and 'b' crates of the two layout
// variants, 'v' optional crate, 'r' room number, and the capitals doors. Check refuses any other
// character, so a new tile needs an entry here as well as a branch in Expand.
constexpr std::string_view kTiles = " .#ocxt123456789iabvrNESWA";

bool IsDoor(char c) { return c == 'N' || c == 'E' || c == 'S' || c == 'W' || c == 'A'; }

// 'A' has no case of its own and becomes START through the default, as would any character that is
// no door; callers therefore test IsDoor first.
E_DOOR_DIRECTION DoorOf(char c) {
    switch (c) {
    case 'N': return E_DOOR_DIRECTION::NORTH;
    case 'E': return E_DOOR_DIRECTION::EAST;
    case 'S': return E_DOOR_DIRECTION::SOUTH;
    case 'W': return E_DOOR_DIRECTION::WEST;
    default: return E_DOOR_DIRECTION::START;
    }
}

// The way into the room from a door on that side, as a tile step (column, row); rows count
// southwards, so a NORTH door on the first row steps to the row below it.
std::array<int, 2> Inward(E_DOOR_DIRECTION d) {
    switch (d) {
    case E_DOOR_DIRECTION::NORTH: return {0, 1};
    case E_DOOR_DIRECTION::SOUTH: return {0, -1};
    case E_DOOR_DIRECTION::EAST: return {-1, 0};
    default: return {1, 0}; // WEST and START doors sit on the west side
    }
}

// Creates the object inactive and leaves switching it on to the caller, so components can be added
// and filled in before that. An empty or unknown layer name gives a negative number, and the
// object then keeps the layer it was created with.
engine::GameObject* Child(engine::GameObject* parent, std::string_view name, engine::Vec3 local, std::string_view layer) {
    engine::GameObject* o = parent->runtime().CreateObject(name, parent);
    o->SetActive(false);
    o->transform().SetLocalPosition(local);
    if (const int l = layer.empty() ? -1 : engine::LayerNames::NameToLayer(layer); l >= 0) o->SetLayer(l);
    return o;
}

// The size goes into the object's scale, so anything parented to such a box would be stretched
// with it. That is why doors get their trigger through the collider's size instead: their children
// keep plain units.
void AddBox(engine::GameObject* o, engine::Vec3 size, engine::Color color, bool collider,
            engine::MaterialId material = engine::MaterialId::Standard) {
    auto* mesh = o->AddComponent<engine::MeshRenderer>();
    mesh->mesh = engine::PrimitiveMesh::Box;
    mesh->color = color;
    mesh->material = material;
    o->transform().SetLocalScale(size);
    if (collider) o->AddComponent<engine::BoxCollider>(); // unit box, scaled with the object
}

// A shape of scenery: no collider, on the "World" layer.
void AddShape(engine::GameObject* parent, std::string_view name, engine::PrimitiveMesh shape, engine::Vec3 at,
              engine::Vec3 size, engine::Color color, engine::MaterialId material) {
    engine::GameObject* o = Child(parent, name, at, "World");
    auto* mesh = o->AddComponent<engine::MeshRenderer>();
    mesh->mesh = shape;
    mesh->color = color;
    mesh->material = material;
    o->transform().SetLocalScale(size);
}

// Opacity of the halo round a door lamp.
constexpr float kLampHaloAlpha = 0.28f;

// A stable hash of a tile of a named room, in [0, 1).
float TileHash(std::string_view room, int c, int r, uint32_t salt) {
    // FNV-1a over the room's name, column and row. The salt changes the start value, so one tile
    // can give several unrelated numbers, and the same room always gets the same scenery.
    uint32_t h = 2166136261u ^ salt;
    for (char ch : room) h = (h ^ static_cast<uint8_t>(ch)) * 16777619u;
    // The offset keeps the negative columns and rows of the ring around the map positive before
    // the cast, down to -1000.
    h = (h ^ static_cast<uint32_t>(c + 1000)) * 16777619u;
    h = (h ^ static_cast<uint32_t>(r + 1000)) * 16777619u;
    // Mixes the high bits into the low ones, because only the low 24 bits are used below.
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    // 24 bits fit a float exactly, so the largest result, 16777215 / 16777216, stays below 1 and
    // is not rounded up to it.
    return static_cast<float>(h & 0xffffffu) / 16777216.0f;
}

// Alpha is left alone. Factors above 1 brighten and nothing is clamped: the upper crown of a tree
// can reach about 1.15 * 1.12 = 1.29.
engine::Color Shade(engine::Color c, float k) { return engine::Color{c.r * k, c.g * k, c.b * k, c.a}; }

} // namespace

// Places one prop near p. The single number h in [0, 1) decides everything about it, its kind,
// size, shade and shift, so the same h gives the same prop. With low set, no trees are made.
void RoomTileMap::AddScenery(engine::GameObject* parent, engine::Vec3 p, float h, bool low, int index) {
    using engine::MaterialId;
    using engine::PrimitiveMesh;
    using engine::Vec3;
    // The index goes into the names, so the parts of one prop share a number and differ from those
    // of other props.
    const std::string id = std::to_string(index);
    // Multiplying h and keeping the fraction yields a fresh value from the same number. k lies
    // between 0.85 and 1.15: h = 0.3 gives 2.1, fraction 0.1, k = 0.88.
    const float k = 0.85f + 0.3f * std::fmod(h * 7.0f, 1.0f); // colour and size variation
    // Shifts the prop by up to a quarter of a tile each way, so the grid does not show. For h =
    // 0.3 the fraction of 3.9 is 0.9, which gives (0.9 - 0.5) * 0.5 = 0.2 of a tile.
    const float jx = (std::fmod(h * 13.0f, 1.0f) - 0.5f) * tileSize * 0.5f;
    const float jz = (std::fmod(h * 29.0f, 1.0f) - 0.5f) * tileSize * 0.5f;
    const Vec3 at = p + Vec3(jx, 0, jz);
    // Away from the low side, 55% of the range of h gives trees, 25% bushes and 20% rocks. On the
    // low side, trees turn into bushes, which then take 80%.
    if (!low && h < 0.55f) {
        // A tree: trunk and two or three crowns.
        const float height = 2.6f + 2.0f * k - 1.7f;
        AddShape(parent, "Trunk_" + id, PrimitiveMesh::Cylinder, at + Vec3(0, height * 0.5f, 0), Vec3(0.35f, height * 0.5f, 0.35f),
                 barkColor, MaterialId::Bark);
        // The crowns scale with k and sit relative to the trunk's height, so large and small trees
        // keep their shape.
        const float crown = 1.6f * k;
        AddShape(parent, "Crown_" + id, PrimitiveMesh::Sphere, at + Vec3(0, height + 0.3f, 0), Vec3(crown * 1.3f, crown, crown * 1.3f),
                 Shade(foliageColor, k), MaterialId::Foliage);
        AddShape(parent, "CrownTop_" + id, PrimitiveMesh::Sphere, at + Vec3(0.2f, height + 0.2f + crown * 0.6f, -0.1f),
                 Vec3(crown * 0.9f), Shade(foliageColor, k * 1.12f), MaterialId::Foliage);
    } else if (h < 0.8f) {
        // A bush.
        AddShape(parent, "Bush_" + id, PrimitiveMesh::Sphere, at + Vec3(0, 0.35f, 0), Vec3(1.3f * k, 0.8f * k, 1.1f * k),
                 Shade(foliageColor, 0.9f * k), MaterialId::Foliage);
        AddShape(parent, "BushSide_" + id, PrimitiveMesh::Sphere, at + Vec3(0.5f, 0.25f, 0.2f), Vec3(0.8f * k, 0.6f * k, 0.8f * k),
                 Shade(foliageColor, k), MaterialId::Foliage);
    } else {
        // A rock, half sunk.
        AddShape(parent, "Rock_" + id, PrimitiveMesh::Sphere, at + Vec3(0, 0.1f, 0), Vec3(1.2f * k, 0.7f * k, 0.9f * k),
                 Shade(rockColor, k), MaterialId::Rock);
    }
}

// Check reports problems under the names "rows" and "doorOrder", so renaming either field means
// changing the paths there too.
void RoomTileMap::Describe(engine::TypeBuilder<RoomTileMap>& t) {
    t.Field("rows", &RoomTileMap::rows);
    t.Field("tileSize", &RoomTileMap::tileSize);
    t.Field("wallHeight", &RoomTileMap::wallHeight);
    t.Field("crateHeight", &RoomTileMap::crateHeight);
    t.Field("coverHeight", &RoomTileMap::coverHeight);
    t.Field("doorOrder", &RoomTileMap::doorOrder);
    t.Field("optionalProbability", &RoomTileMap::optionalProbability);
    t.Field("floorColor", &RoomTileMap::floorColor);
    t.Field("wallColor", &RoomTileMap::wallColor);
    t.Field("crateColor", &RoomTileMap::crateColor);
    t.Field("coverColor", &RoomTileMap::coverColor);
    t.Field("floorMaterial", &RoomTileMap::floorMaterial);
    t.Field("wallMaterial", &RoomTileMap::wallMaterial);
    t.Field("crateMaterial", &RoomTileMap::crateMaterial);
    t.Field("coverMaterial", &RoomTileMap::coverMaterial);
    t.Field("sceneryDensity", &RoomTileMap::sceneryDensity);
    t.Field("sceneryDepth", &RoomTileMap::sceneryDepth);
    t.Field("foliageColor", &RoomTileMap::foliageColor);
    t.Field("barkColor", &RoomTileMap::barkColor);
    t.Field("rockColor", &RoomTileMap::rockColor);
    t.Field("laserHumSound", &RoomTileMap::laserHumSound);
    t.Field("doorOpenSound", &RoomTileMap::doorOpenSound);
    t.Field("doorCloseSound", &RoomTileMap::doorCloseSound);
}

// Lists each side that has a door tile once: first the sides named in doorOrder, in that order,
// then the rest as the map is read row by row. With N, E and S on the map in reading order and
// doorOrder holding only SOUTH, the result is SOUTH, NORTH, EAST. Sides named without a tile are
// skipped, and duplicates are dropped.
std::vector<E_DOOR_DIRECTION> RoomTileMap::DoorSides(const std::vector<std::string>& rows,
                                                     const std::vector<E_DOOR_DIRECTION>& doorOrder) {
    std::vector<E_DOOR_DIRECTION> inMap;
    for (const std::string& row : rows)
        for (char c : row)
            if (IsDoor(c) && std::find(inMap.begin(), inMap.end(), DoorOf(c)) == inMap.end()) inMap.push_back(DoorOf(c));
    std::vector<E_DOOR_DIRECTION> sides;
    for (E_DOOR_DIRECTION d : doorOrder)
        if (std::find(inMap.begin(), inMap.end(), d) != inMap.end() && std::find(sides.begin(), sides.end(), d) == sides.end())
            sides.push_back(d);
    // Doors that doorOrder leaves out are still added, so no door of the map is lost from the
    // list.
    for (E_DOOR_DIRECTION d : inMap)
        if (std::find(sides.begin(), sides.end(), d) == sides.end()) sides.push_back(d);
    return sides;
}

// Collects all problems instead of stopping at the first, so an author can mend a map in one go.
// Each carries the path of the field it concerns, such as rows/3 or doorOrder/0. An empty result
// means the map may be expanded.
std::vector<RoomTileMap::Problem> RoomTileMap::Check(const std::vector<std::string>& rows,
                                                     const std::vector<E_DOOR_DIRECTION>& doorOrder) {
    std::vector<Problem> problems;
    // Has to return here, since the width is taken from the first row.
    if (rows.empty()) {
        problems.push_back({"rows", "the tile map has no rows"});
        return problems;
    }
    const size_t width = rows.front().size();
    // One counter per door side, indexed by the enum's value.
    int spawns = 0, doorsSeen[6] = {0, 0, 0, 0, 0, 0};
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::string where = fmt::format("rows/{}", r);
        // Expand takes the width of the first row for the whole map, so a longer row would lose
        // tiles and a shorter one would be filled up with gaps.
        if (rows[r].size() != width)
            problems.push_back(
                {where, fmt::format("row {} has {} tiles, the first row {}", r, rows[r].size(), width)});
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const char ch = rows[r][c];
            if (kTiles.find(ch) == std::string_view::npos) {
                // Bytes that do not print (a stray tab, part of a UTF-8 character) are shown by value.
                const auto byte = static_cast<unsigned char>(ch);
                const std::string shown =
                    byte >= 0x20 && byte < 0x7f ? fmt::format("'{}'", ch) : fmt::format("byte 0x{:02x}", byte);
                problems.push_back({where, fmt::format("row {} column {}: unknown tile {}", r, c, shown)});
            }
            if (ch == 'x' || ch == 't') ++spawns;
            // Fires exactly when the count reaches 2, so a third door on the same side adds no
            // further line. Two doors on one side would also share the name built from the side in
            // Expand.
            if (IsDoor(ch) && ++doorsSeen[static_cast<int>(DoorOf(ch))] == 2)
                problems.push_back({where, fmt::format("a second door tile for side {}", ToString(DoorOf(ch)))});
        }
    }
    // Sides that have a door but are missing from doorOrder are no problem, because DoorSides
    // appends them.
    for (size_t i = 0; i < doorOrder.size(); ++i)
        if (doorsSeen[static_cast<int>(doorOrder[i])] == 0)
            problems.push_back({fmt::format("doorOrder/{}", i),
                                fmt::format("doorOrder names {} but the map has no such door", ToString(doorOrder[i]))});
    if (spawns == 0) problems.push_back({"rows", "the map has no spawn marker ('x' or 't')"});
    return problems;
}

// Centres the map on the object, with columns running towards +x and rows towards -z. For 5
// columns, 3 rows and a tile size of 2, column 0 lies at x = -4 and row 0 at z = 2. Indices
// outside the map work as well, which the scenery ring depends on.
engine::Vec3 RoomTileMap::TileCentre(int column, int row) const {
    const float w = rows.empty() ? 0.0f : static_cast<float>(rows.front().size());
    const float h = static_cast<float>(rows.size());
    return {(static_cast<float>(column) - (w - 1) * 0.5f) * tileSize, 0.0f,
            ((h - 1) * 0.5f - static_cast<float>(row)) * tileSize};
}

void RoomTileMap::OnCreate() {
    if (expanded_) return;
    // Set before expanding, so a refused map is not tried again, and its error is logged only
    // once.
    expanded_ = true;
    Expand();
}

void RoomTileMap::Expand() {
    // A malformed map is refused whole, with one line naming every problem: half a room (doors
    // without walls, a door list that generation misreads) is worse than a room that is missing.
    if (const std::vector<Problem> problems = Check(rows, doorOrder); !problems.empty()) {
        std::string all;
        for (const Problem& p : problems)
            all += fmt::format("{}{}: {}", all.empty() ? "" : "; ", p.where, p.reason);
        engine::Log::ErrorF("{}: tile map not expanded: {}", gameObject().name(), all);
        return;
    }

    engine::GameObject* root = &gameObject();
    // Holds the objects that sit directly under the room. They stay inactive until the last loop,
    // when everything beneath them is in place.
    std::vector<engine::GameObject*> made;
    auto top = [&](std::string_view name, std::string_view layer = {}) {
        engine::GameObject* o = Child(root, name, engine::Vec3(0), layer);
        made.push_back(o);
        return o;
    };
    engine::GameObject* statics = top("Static");
    engine::GameObject* obstacles = top("Obstacles");
    engine::GameObject* spawns = top("Spawns");
    engine::GameObject* patrol = top("PatrolRoute");
    engine::GameObject* layout = top("Layout");
    const int rowCount = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows.front().size());
    // Reads outside the map give a gap, so looking at a tile's neighbours needs no bounds check at
    // the edges.
    auto at = [&](int c, int r) -> char {
        if (r < 0 || r >= rowCount || c < 0 || c >= static_cast<int>(rows[static_cast<size_t>(r)].size())) return ' ';
        return rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
    };

    // Floor and walls as row strips: one box per run of equal tiles.
    for (int r = 0; r < rowCount; ++r) {
        int c = 0;
        while (c < width) {
            const char ch = at(c, r);
            const bool wall = ch == '#';
            // Crates, markers and doors count as floor too, so the ground continues beneath them.
            const bool floor = ch != ' ' && !wall;
            // The run goes on while tiles are of the same class, not the same character: for "##.o
            // " the runs are columns 0 to 1, 2 to 3 and 4. Long strips keep the number of boxes
            // and colliders low.
            int end = c + 1;
            while (end < width && ((at(end, r) == '#') == wall) && ((at(end, r) != ' ' && at(end, r) != '#') == floor)) ++end;
            if (wall || floor) {
                // The middle of the first and last centre is the middle of the strip. For columns
                // 2 to 4 and a tile size of 2, the centres lie 4 apart, the box is 6 long and sits
                // on column 3.
                const engine::Vec3 a = TileCentre(c, r), b = TileCentre(end - 1, r);
                const float len = static_cast<float>(end - c) * tileSize;
                if (floor) {
                    // Lowered by half its thickness of 0.5, so the floor's top is at y = 0, the
                    // height that other objects are placed from.
                    engine::GameObject* f = Child(statics, fmt::format("Floor_{}_{}", r, c), (a + b) * 0.5f + engine::Vec3(0, -0.25f, 0), "World");
                    AddBox(f, {len, 0.5f, tileSize}, floorColor, true, floorMaterial);
                } else {
                    engine::GameObject* w = Child(statics, fmt::format("Wall_{}_{}", r, c), (a + b) * 0.5f + engine::Vec3(0, wallHeight * 0.5f, 0), "Obstacles");
                    AddBox(w, {len, wallHeight, tileSize}, wallColor, true, wallMaterial);
                }
            }
            // The next run starts where this one ended; gaps are passed over without making a box.
            c = end;
        }
    }

    // Scenery on the ground around the map, kept clear of the doors' approaches; only low props on
    // the side nearest the camera (south), so nothing tall stands between it and the room.
    if (sceneryDensity > 0 && sceneryDepth > 0) {
        std::vector<std::pair<int, int>> doorTiles;
        for (int r = 0; r < rowCount; ++r)
            for (int c = 0; c < width; ++c)
                if (std::string_view("NESWA").find(at(c, r)) != std::string_view::npos) doorTiles.emplace_back(c, r);
        int index = 0;
        for (int r = -sceneryDepth; r < rowCount + sceneryDepth; ++r)
            for (int c = -sceneryDepth; c < width + sceneryDepth; ++c) {
                const bool outside = r < 0 || r >= rowCount || c < 0 || c >= width;
                if (!outside) continue;
                bool nearDoor = false;
                // Keeps free every ring tile at most two columns and two rows from a door: a door
                // at column 5 of row 0 clears columns 3 to 7 in the two rows north of the map.
                for (const auto& [dc, dr] : doorTiles)
                    if (std::abs(dc - c) <= 2 && std::abs(dr - r) <= 2) nearDoor = true;
                if (nearDoor) continue;
                const std::string_view roomName = gameObject().name();
                // The density acts as the share of tiles that get a prop: 0.3 fills roughly three
                // in ten.
                if (TileHash(roomName, c, r, 1) >= sceneryDensity) continue;
                // Salt 2 gives a number unrelated to the one just tested. Reusing that one would
                // leave only values below the density, and with a density of 0.3 each tall prop
                // would be a tree.
                AddScenery(statics, TileCentre(c, r), TileHash(roomName, c, r, 2), r >= rowCount, index++);
            }
        // The ground the scenery stands on: one slab under the whole ring, below the floor.
        const engine::Vec3 lo = TileCentre(-sceneryDepth, rowCount + sceneryDepth - 1);
        // lo is the south-west corner tile of the ring and hi the north-east one, as rows count
        // southwards while z grows northwards.
        const engine::Vec3 hi = TileCentre(width + sceneryDepth - 1, -sceneryDepth);
        // Far wider than the ring, so that the terrain fades into the fog before its edge shows.
        const engine::Vec3 span = glm::abs(hi - lo) + engine::Vec3(tileSize + 160.0f, 0, tileSize + 160.0f);
        // The slab's top is at -0.3 + 0.25 = -0.05, a little below the floor's top at 0, so the
        // two surfaces do not coincide and flicker. Its centre works out at the middle of the map.
        AddShape(statics, "Ground", engine::PrimitiveMesh::Box, (lo + hi) * 0.5f + engine::Vec3(0, -0.3f, 0),
                 engine::Vec3(span.x, 0.5f, span.z), Shade(floorColor, 0.8f), engine::MaterialId::Terrain);
    }

    // Single tiles.
    std::vector<std::pair<int, engine::Vec3>> patrolTiles;
    engine::GameObject* variantA = nullptr;
    engine::GameObject* variantB = nullptr;
    engine::GameObject* numberAt = nullptr;
    std::vector<Door*> doors;
    int crates = 0;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < width; ++c) {
            const char ch = at(c, r);
            const engine::Vec3 p = TileCentre(c, r);
            const std::string id = fmt::format("{}_{}", r, c);
            if (ch == 'o' || ch == 'a' || ch == 'b' || ch == 'v') {
                engine::GameObject* parent = obstacles;
                if (ch == 'a' || ch == 'b') {
                    // A reference to the pointer, so the first 'a' or 'b' tile creates its group
                    // and later tiles of that letter join it. Maps without these letters get no
                    // empty group.
                    engine::GameObject*& variant = ch == 'a' ? variantA : variantB;
                    if (!variant) variant = Child(layout, ch == 'a' ? "VariantA" : "VariantB", engine::Vec3(0), {});
                    parent = variant;
                } else if (ch == 'v') {
                    // Each 'v' tile has its own parent and its own toggle on the layout object, so
                    // optional crates are handled one by one. The parent is not switched on here.
                    engine::GameObject* optional = Child(layout, "Optional_" + id, engine::Vec3(0), {});
                    auto* toggle = layout->AddComponent<LayoutToggle>();
                    toggle->probability = optionalProbability;
                    toggle->parent = optional;
                    parent = optional;
                }
                // Crates fill 80% of a tile, which leaves a gap of a fifth between neighbours.
                const float s = tileSize * 0.8f;
                // Raised by half its height, so the crate stands on the floor at y = 0; cover is
                // placed the same way.
                engine::GameObject* o = Child(parent, "Crate_" + id, p + engine::Vec3(0, crateHeight * 0.5f, 0), "Obstacles");
                AddBox(o, {s, crateHeight, s}, crateColor, true, crateMaterial);
                o->SetActive(true);
                ++crates;
            } else if (ch == 'c') {
                engine::GameObject* o = Child(obstacles, "Cover_" + id, p + engine::Vec3(0, coverHeight * 0.5f, 0), "Obstacles");
                AddBox(o, {tileSize, coverHeight, tileSize * 0.4f}, coverColor, true, coverMaterial);
                o->AddComponent<CoverPiece>();
                o->SetActive(true);
            } else if (ch == 'x' || ch == 't') {
                engine::GameObject* m = Child(spawns, "Spawn_" + id, p, {});
                // Both marker letters make the same kind of object, and the tag alone sets turret
                // places apart.
                if (ch == 't') m->SetTag("turret");
                m->SetActive(true);
            } else if (ch >= '1' && ch <= '9') {
                // The digit becomes the sort key, so '3' is stored as 3. The nodes are made only
                // after the whole map has been read, because reading order is not route order.
                patrolTiles.emplace_back(ch - '0', p);
            } else if (ch == 'r') {
                numberAt = Child(root, "RoomNumber", p + engine::Vec3(0, 0.05f, 0), {});
                made.push_back(numberAt);
            } else if (ch == 'i') {
                // The object sits at half the wall's height, so the trigger centred on it reaches
                // from the floor to the top of the wall.
                engine::GameObject* d = Child(root, "InteriorDoor_" + id, p + engine::Vec3(0, wallHeight * 0.5f, 0), {});
                made.push_back(d);
                auto* trigger = d->AddComponent<engine::BoxCollider>();
                trigger->isTrigger = true;
                // One and a half tiles wide, so it extends a quarter of a tile beyond the doorway
                // on each side and notices someone before they stand in it.
                trigger->size = engine::Vec3(tileSize * 1.5f, wallHeight, tileSize * 1.5f);
                auto* door = d->AddComponent<InteriorDoor>();
                door->openSound = doorOpenSound;
                door->closeSound = doorCloseSound;
                // The panel spans the doorway of the wall it sits in and slides into that wall.
                const bool wallAlongZ = at(c, r - 1) == '#' || at(c, r + 1) == '#';
                const engine::Vec3 panelSize = wallAlongZ ? engine::Vec3(0.2f, wallHeight * 0.5f, tileSize)
                                                          : engine::Vec3(tileSize, wallHeight * 0.5f, 0.2f);
                // The panel waits inactive until the room is batched, as dynamic objects do.
                engine::GameObject* panel = Child(d, "Panel", engine::Vec3(0, wallHeight * 0.25f, 0), {});
                // No collider is asked for, so the panel itself blocks nothing.
                AddBox(panel, panelSize, wallColor, false);
                auto* slide = panel->AddComponent<SlidingDoorPanel>();
                // Slides by 0.9 of a tile along the wall, which leaves a tenth of the panel in the
                // doorway when it is open.
                slide->openOffset = wallAlongZ ? engine::Vec3(0, 0, tileSize * 0.9f) : engine::Vec3(tileSize * 0.9f, 0, 0);
                door->dynamicObjects.emplace_back(panel);
            } else if (IsDoor(ch)) {
                const E_DOOR_DIRECTION dir = DoorOf(ch);
                // Check allowed only one door per side, so naming the object after its side keeps
                // the names distinct.
                engine::GameObject* d = Child(root, std::string("Door_") + ToString(dir), p, {});
                made.push_back(d);
                auto* trigger = d->AddComponent<engine::BoxCollider>();
                trigger->isTrigger = true;
                trigger->size = engine::Vec3(tileSize, 2.0f, tileSize);
                // The centre is raised by half the height, so the trigger covers y = 0 to 2 while
                // the door object stays on the floor.
                trigger->centre = engine::Vec3(0, 1.0f, 0);
                auto* door = d->AddComponent<Door>();
                door->direction = dir;
                const auto in = Inward(dir);
                // The spawn point is one tile further into the room, given relative to the door.
                // For a NORTH door at column 4 of row 0 that is column 4 of row 1, an offset of
                // one tile size towards -z.
                engine::GameObject* spawn = Child(d, "SpawnPoint", TileCentre(c + in[0], r + in[1]) - p, {});
                spawn->SetActive(true);
                door->position = spawn;
                // Lasers across the doorway while it is closed.
                engine::GameObject* lasers = Child(d, "Lasers", engine::Vec3(0, 1.0f, 0), {});
                // Doors on the north and south sides open across x, the others across z; the
                // lasers and lamps both follow this.
                const bool alongX = dir == E_DOOR_DIRECTION::NORTH || dir == E_DOOR_DIRECTION::SOUTH;
                auto* laserMesh = lasers->AddComponent<engine::MeshRenderer>();
                laserMesh->color = engine::Color{1.0f, 0.15f, 0.1f, 0.8f};
                laserMesh->unlit = true;
                lasers->transform().SetLocalScale(alongX ? engine::Vec3(tileSize, 0.1f, 0.1f) : engine::Vec3(0.1f, 0.1f, tileSize));
                lasers->SetActive(true);
                auto* visual = d->AddComponent<DoorVisual>();
                visual->laserObjects.emplace_back(lasers);
                // A lamp on top of each door post, red while the door is shut, green once it opens.
                for (const float side : {-0.5f, 0.5f}) {
                    const engine::Vec3 post = alongX ? engine::Vec3(side * tileSize, 0, 0) : engine::Vec3(0, 0, side * tileSize);
                    engine::GameObject* lamp = Child(d, side < 0 ? "LampA" : "LampB", post + engine::Vec3(0, wallHeight + 0.12f, 0), {});
                    auto* lampMesh = lamp->AddComponent<engine::MeshRenderer>();
                    lampMesh->mesh = engine::PrimitiveMesh::Sphere;
                    lampMesh->unlit = true;
                    // Starts in the colour of a shut door, read from the visual, which is why the
                    // visual is created before the lamps.
                    lampMesh->color = visual->closedLight;
                    lamp->transform().SetLocalScale(engine::Vec3(0.3f, 0.2f, 0.3f));
                    lamp->SetActive(true);
                    visual->lights.emplace_back(lampMesh);
                    // A faint halo round it, in the same colour.
                    engine::GameObject* halo = Child(lamp, "Halo", engine::Vec3(0), {});
                    auto* haloMesh = halo->AddComponent<engine::MeshRenderer>();
                    haloMesh->mesh = engine::PrimitiveMesh::Sphere;
                    haloMesh->unlit = true;
                    haloMesh->color = visual->closedLight;
                    haloMesh->color.a = kLampHaloAlpha;
                    // The halo is a child of the lamp, so its scale multiplies the lamp's: 1.9 *
                    // 0.3 = 0.57 wide and 1.3 * 0.2 = 0.26 high.
                    halo->transform().SetLocalScale(engine::Vec3(1.9f, 1.3f, 1.9f));
                    halo->SetActive(true);
                    visual->lights.emplace_back(haloMesh);
                }
                visual->doorOpen = doorOpenSound;
                // The hum starts silent: the visual sets its loudness by distance every frame.
                auto* hum = d->AddComponent<engine::AudioSource>();
                // Filled in while the door object is still inactive, so clip, loop and zero volume
                // are set before the last loop switches it on.
                hum->clipName = laserHumSound.name;
                hum->loop = true;
                hum->playOnAwake = true;
                hum->volume = 0;
                visual->laserLoop = hum;
                door->doorVisual = visual;
                // Kept in reading order here; the room's own list is sorted by side further down.
                doors.push_back(door);
            }
        }
    static_cast<void>(crates);

    // Layout variants: one of the two crate sets at a time.
    if (variantA || variantB) {
        auto* swap = layout->AddComponent<LayoutSwap>();
        for (engine::GameObject* v : {variantA, variantB})
            if (v) {
                // Both variants enter with the same weight of 1. A map that uses only one of the
                // letters offers a single choice.
                swap->choices.push_back({1.0f, engine::Handle<engine::GameObject>(v)});
                v->SetActive(true);
            }
    }

    // The route's children in numeric order: that order is the patrol loop.
    std::stable_sort(patrolTiles.begin(), patrolTiles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Gaps between digits do no harm: 1, 3 and 7 become nodes 0, 1 and 2 of the route. Tiles with
    // the same digit keep their reading order, because the sort is stable.
    for (const auto& [n, p] : patrolTiles)
        Child(patrol, fmt::format("Node{}", n), p, {});
    // Added even if the map has no digits; the route then has no nodes and Node returns nullptr.
    patrol->AddComponent<PatrolRoute>();
    spawns->AddComponent<EnemySpawnController>();

    // Camera bounds: one box over the whole map, tall enough for the camera rig.
    {
        engine::GameObject* bounds = top("CameraBounds");
        auto* box = bounds->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->size = engine::Vec3(static_cast<float>(width) * tileSize, 40.0f, static_cast<float>(rowCount) * tileSize);
    }

    // A map without an 'r' tile shows its number at the map's centre, just above the floor.
    if (!numberAt) {
        numberAt = Child(root, "RoomNumber", engine::Vec3(0, 0.05f, 0), {});
        made.push_back(numberAt);
    }
    numberAt->AddComponent<RoomNumberMarker>();
    engine::GameObject* label = Child(numberAt, "Label", engine::Vec3(0), {});
    // Turned a quarter about x, so that the text lies flat on the floor.
    label->transform().SetLocalRotation(engine::Rotation::Euler(90, 0, 0));
    auto* text = label->AddComponent<engine::WorldTextRenderer>();
    text->size = tileSize;
    text->color = engine::Color{1, 1, 1, 0.35f};
    label->SetActive(true);

    // The room's door list, in the order the content asks for.
    if (LevelRoom* room = gameObject().GetComponent<LevelRoom>(); room && room->doors.empty()) {
        // Goes through the sides in the wanted order and picks the matching door for each, since
        // the doors were collected in reading order.
        for (E_DOOR_DIRECTION side : DoorSides(rows, doorOrder))
            for (Door* d : doors)
                if (d->direction == side) room->doors.emplace_back(d);
    }

    // Switches on floors, walls, scenery and patrol nodes, which were left inactive when made. The
    // layout's children are skipped, so an optional crate's parent stays inactive at this point.
    for (engine::GameObject* o : {statics, obstacles, spawns, patrol, layout})
        for (size_t i = 0; i < o->childCount(); ++i)
            if (o != layout) o->child(i)->SetActive(true);
    // The parents come last: when they become active, their components, children and the room's
    // door list are complete. Moving this up would wake components before their values are set.
    for (engine::GameObject* o : made)
        o->SetActive(true);
}
