#pragma once
// The aim assist's target rule when the aim ring or auto-fire is on, one rule the ring can show:
//
//   pick:  the nearest enemy in sight, within the weapon's range and within the acquire angle of
//          the stick (any direction when auto-fire aims with the stick idle); on equal distances
//          the smaller angle wins.
//   keep:  a picked target stays picked until it dies, has been out of sight for 0.5 s in a row,
//          or the stick points more than the break angle away from it (0 or less: never). Letting
//          go of the stick (and not auto-firing) drops it, as the stick's own assist does.
//
// "In sight" means no obstacle on the line from the character's chest to the enemy's.
#include <array>
#include <optional>
#include <span>

#include "core/Handle.h"
#include "math/Types.h"
#include "physics/LayerMask.h"

namespace engine {
class Collider;
class GameObject;
} // namespace engine
class IEnemy;

class AimTargetPicker {
public:
    static constexpr float kSightGrace = 0.5f;    // game seconds out of sight before a target goes
    static constexpr float kSearchInterval = 0.1f; // game seconds between searches while none is held
    static constexpr float kEyeHeight = 1.0f;      // units above the feet the sight line runs at

    struct Candidate {
        float distance = 0; // units
        float angle = 0;    // degrees from the stick (ignored without one)
        bool visible = true;
    };
    // Index of the candidate the rule picks, or -1. `withStick`: the angle limit applies.
    static int Pick(std::span<const Candidate> candidates, float range, float acquireAngle, bool withStick);

    enum class Verdict { Keep, Dead, OutOfSight, Swung };
    // `stickAngle`: degrees between the stick and the target, when the stick is held.
    static Verdict Judge(bool dead, float unseenSeconds, std::optional<float> stickAngle, float breakAngle);

    // One frame of the rule for a character at `me` (feet) aiming along `aim` (ground plane, unit;
    // none while auto-fire aims with the stick idle). Returns the target, or null.
    IEnemy* Update(engine::Vec3 me, std::optional<engine::Vec3> aim, float range, float acquireAngle, float breakAngle);
    void Drop();
    // The held target, or null once its object is gone.
    IEnemy* target();

private:
    bool InSight(engine::Vec3 me, engine::Vec3 enemy) const;
    IEnemy* Search(engine::Vec3 me, std::optional<engine::Vec3> aim, float range, float acquireAngle);

    mutable engine::LayerMask obstacleMask_ = 0; // looked up at the first sight test
    IEnemy* target_ = nullptr;
    engine::Handle<engine::GameObject> object_; // guards target_
    float unseen_ = 0;      // game seconds the held target has been out of sight
    double nextSearch_ = 0; // game time
    std::array<engine::Collider*, 20> found_{};
    std::array<Candidate, 20> candidates_{};
    std::array<IEnemy*, 20> enemies_{};
};
