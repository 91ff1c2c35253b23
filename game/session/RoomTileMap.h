#pragma once
// A room authored as a tile map. Placed on a room's root before its LevelRoom, it expands the rows
// at creation into ordinary scene objects: floor strips (layer "World"), walls, crates and cover
// (layer "Obstacles", box colliders), doors with their trigger volumes and spawn points, the camera
// bounds, the patrol route, the spawn markers, interior doors, layout variants and the room number.
//
// Rows run north (+z) to south, columns west to east (+x); each character is one tile of tileSize
// units, centred on the room's origin:
//   ' ' nothing          '.' floor              '#' wall                'o' crate
//   'c' cover piece      'x' spawn marker       't' turret marker       '1'-'9' patrol nodes, in order
//   'i' interior door    'a' / 'b' crate of layout variant A / B        'v' crate shown at random
//   'r' room number      'N' 'E' 'S' 'W' door on that side              'A' the start room's spawn door
// Every tile but ' ' and '#' has floor under it.
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "math/Types.h"
#include "render/Material.h"
#include "session/E_DOOR_DIRECTION.h"

namespace engine {
class GameObject;
}

class RoomTileMap : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<RoomTileMap>& t);
    std::string_view TypeName() const override { return "RoomTileMap"; }

    std::vector<std::string> rows;
    float tileSize = 2.0f;    // units per tile
    float wallHeight = 3.0f;  // units
    float crateHeight = 1.2f; // units
    float coverHeight = 1.0f; // units
    // The order of the room's doors (generation reads it); doors of the map not named follow in
    // map order.
    std::vector<E_DOOR_DIRECTION> doorOrder;
    float optionalProbability = 0.5f; // of each 'v' crate, [0, 1]
    engine::Color floorColor{0.32f, 0.36f, 0.3f, 1};
    engine::Color wallColor{0.45f, 0.42f, 0.38f, 1};
    engine::Color crateColor{0.55f, 0.4f, 0.25f, 1};
    engine::Color coverColor{0.4f, 0.45f, 0.5f, 1};
    engine::MaterialId floorMaterial = engine::MaterialId::Ground;
    engine::MaterialId wallMaterial = engine::MaterialId::Rock;
    engine::MaterialId crateMaterial = engine::MaterialId::Wood;
    engine::MaterialId coverMaterial = engine::MaterialId::Metal;
    // Scenery outside the walls: trees, bushes and rocks composed from primitives on the ground
    // around the map (no colliders: nothing can reach them), placed by a hash of the room's name and
    // the tile, so a room always looks the same and no draw of the game's generator is spent.
    float sceneryDensity = 0.3f; // share of the tiles around the map with a prop, [0, 1]
    int sceneryDepth = 3;        // tiles of scenery around the map
    engine::Color foliageColor{0.22f, 0.42f, 0.2f, 1};
    engine::Color barkColor{0.36f, 0.26f, 0.18f, 1};
    engine::Color rockColor{0.45f, 0.46f, 0.44f, 1};
    // Door sounds: the exit doors' laser hum while closed and their opening, the interior doors'
    // slide open and shut.
    engine::SoundRef laserHumSound{"door_laser"};
    engine::SoundRef doorOpenSound{"door_open"};
    engine::SoundRef doorCloseSound{"door_close"};

    // One problem of a map: where it sits under the component's JSON ("rows/3", "doorOrder/1",
    // "rows" for the map as a whole) and why.
    struct Problem {
        std::string where;
        std::string reason;
    };
    // Checks the map (what validate-content reports); a map with any problem is not expanded.
    static std::vector<Problem> Check(const std::vector<std::string>& rows,
                                      const std::vector<E_DOOR_DIRECTION>& doorOrder);
    // The door sides of a map in the order the room will list them.
    static std::vector<E_DOOR_DIRECTION> DoorSides(const std::vector<std::string>& rows,
                                                   const std::vector<E_DOOR_DIRECTION>& doorOrder);

protected:
    void OnCreate() override;

private:
    engine::Vec3 TileCentre(int column, int row) const;
    void Expand();
    // One prop of the scenery ring at `p` (floor height), by the tile's hash `h` in [0, 1).
    void AddScenery(engine::GameObject* parent, engine::Vec3 p, float h, bool low, int index);
    bool expanded_ = false;
};
