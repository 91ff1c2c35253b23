#pragma once
// Reads the game's state into a PilotView: the character and its weapon, the current room's
// enemies (with line of sight), enemy projectiles and pickups near the character, the exit door and
// the perk panel. Queries write into fixed buffers; nothing is allocated once warm.
#include <array>
#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "pilot/PilotView.h"

namespace engine {
class Collider;
class GameObject;
}

class GeneralAI;
class MenuButton;
class IEnemy;

class PilotSenses {
public:
    static constexpr float kProjectileRadius = 12; // units around the character
    // A hamberder's ring: how far its shots carry, how wide a line they hit (the shot's and the
    // character's radii and a little more) and their speed.
    static constexpr float kRingReach = 13;
    static constexpr float kRingWidth = 0.9f;
    static constexpr float kRingSpeed = 7;
    static constexpr float kPickupRadius = 25;     // units around the character
    // Frames a line of fire is trusted before it is traced again (the brain remembers sight for
    // longer than this anyway, and tracing every enemy every frame was a tenth of the run).
    static constexpr uint64_t kSightFrames = 3;

    void Read(PilotView& view);

private:
    struct Sight {
        const IEnemy* enemy = nullptr;
        bool visible = false;
        uint64_t frame = 0;
    };
    // The line a curled spider, a warning eye bot, a charging turret or a warning or dashing wasp is
    // about to sweep, as a projectile for the brain to step out of.
    void AddAttackLine(PilotView& view, const GeneralAI& body);
    // The ring a leaping hamberder will land with, or the one on its way out, as a volley.
    static void AddVolley(PilotView& view, const GeneralAI& body);
    bool Visible(const IEnemy& enemy, engine::Vec3 arm, engine::Vec3 at);
    void ReadReloadButton(PilotView& view, const engine::GameObject& near);

    std::array<engine::Collider*, 64> hits_{};
    std::array<Sight, PilotView::kMaxEnemies> sights_{};
    std::array<engine::Vec3, 4> origins_{}; // where this frame's shots may leave from
    int originCount_ = 0;
    uint64_t frame_ = 0;
    engine::Handle<engine::GameObject> reloadButton_; // found once per level, looked for again when gone
    double nextReloadSearch_ = -1;
    std::vector<MenuButton*> buttons_; // the search's scratch
};
