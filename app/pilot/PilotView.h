#pragma once
// What the pilot knows of the game in one frame: plain values in fixed buffers, read fresh each
// frame by PilotSenses, so deciding allocates nothing and depends on the game state alone.
#include <array>
#include <cstdint>

#include "math/Types.h"
#include "progression/E_PERK.h"
#include "session/E_ENEMY_TYPE.h"

struct PilotView {
    static constexpr int kMaxEnemies = 32;
    static constexpr int kMaxProjectiles = 32;
    static constexpr int kMaxPickups = 16;

    struct Enemy {
        engine::Vec3 position{0.0f};
        E_ENEMY_TYPE kind = E_ENEMY_TYPE::COUNT;
        bool visible = false; // a shot from either hand would meet it first
        float distance = 0;   // units, on the ground
        int health = 0;       // health plus shields
        bool immune = false;  // shots do it no harm now (a curled spider)
    };
    // A shot in flight, or a line an attack is about to sweep: a spider curled to roll, an eye
    // bot's warning beam, a turret's charging barrel.
    struct Projectile {
        engine::Vec3 position{0.0f};
        engine::Vec3 direction{0.0f}; // unit, on the ground
        float reach = 0;              // units ahead of position that are in danger; 0: the brain's default
        float width = 0;              // units either side; 0: the brain's default
    };
    // Shots that leave one point together along headings known in advance: the ring a leaping
    // hamberder will land with, or the one it just fired.
    static constexpr int kMaxVolleys = 8;
    static constexpr int kMaxVolleyShots = 24;
    struct Volley {
        engine::Vec3 centre{0.0f};
        std::array<float, kMaxVolleyShots> headings{}; // radians, atan2(x, z) of each shot's direction
        int count = 0;
        float reach = 0; // units from the centre the shots carry
        float width = 0; // units either side of a shot's line that are hit
        float passed = 0; // units from the centre the shots have already flown (0: not yet fired)
    };
    struct Pickup {
        engine::Vec3 position{0.0f};
        bool health = false; // else an experience orb
    };

    double time = 0; // game seconds
    engine::Vec2 screen{1280.0f, 720.0f};

    // The character.
    bool alive = false;
    bool movementLocked = false;
    engine::Vec3 position{0.0f};
    float health = 0; // [0, 1] of maxHealth
    int32_t ammo = 0; // rounds in the magazine
    int32_t capacity = 1;
    bool reloading = false;
    float range = 10; // units the weapon reaches
    // The controls' reload button, in pixels, when it is on screen.
    bool reloadButtonKnown = false;
    engine::Vec2 reloadButton{0.0f};
    // Where the next shot leaves from and the ground direction it will fly (the body turns toward
    // the aim, but lags it and is pulled toward where the legs walk).
    engine::Vec3 muzzle{0.0f};
    engine::Vec3 muzzleForward{0.0f, 0.0f, 1.0f};

    // The room.
    bool inRoom = false;
    bool transitioning = false;
    bool exitOpen = false; // open, or opening
    engine::Vec3 exitPosition{0.0f};
    engine::Vec3 exitOutward{1.0f, 0.0f, 0.0f}; // unit: the way out through the door
    bool orbsFlying = false;                    // the room has sent its orbs and pickups to the character

    std::array<Enemy, kMaxEnemies> enemies{};
    int enemyCount = 0;
    std::array<Projectile, kMaxProjectiles> projectiles{};
    int projectileCount = 0;
    std::array<Volley, kMaxVolleys> volleys{};
    int volleyCount = 0;
    std::array<Pickup, kMaxPickups> pickups{};
    int pickupCount = 0;

    // The perk panel: shown, and each slot's perk (COUNT when empty) and button centre in pixels.
    bool perkPanel = false;
    std::array<E_PERK, 3> perkSlots{E_PERK::COUNT, E_PERK::COUNT, E_PERK::COUNT};
    std::array<engine::Vec2, 3> perkButtons{};
    std::array<bool, 3> perkButtonKnown{};
};
