#include "pilot/PilotHands.h"

#include <cmath>

#include "input/ScriptedInputSource.h"
#include "math/Plane.h"
#include "player/InputManager.h"
#include "enemies/IEnemy.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "player/Weapon.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "services/GameOptions.h"
#include "render/CameraComponent.h"

namespace {

engine::Vec2 Unit(engine::Vec2 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 1e-5f ? v / len : engine::Vec2(0.0f);
}

} // namespace

engine::Vec2 PilotHands::ScreenDirection(engine::Vec2 basePixel, engine::Vec3 direction) {
    const engine::Vec2 fallback = Unit(engine::Vec2(direction.x, direction.z));
    const engine::CameraComponent* camera = engine::CameraComponent::main();
    if (!camera) return fallback;
    // The controls measure drags on the ground plane under the finger; go there, step along the
    // direction and come back to the screen.
    const engine::Plane ground(engine::Vec3(0, 1, 0), engine::Vec3(0, InputManager::kGroundPlaneY, 0));
    const engine::Ray ray = camera->ScreenPointToRay(basePixel);
    float distance = 0;
    if (!ground.Raycast(ray.origin, ray.direction, distance) || distance <= 0) return fallback;
    const engine::Vec3 start = ray.origin + ray.direction * distance;
    const engine::Vec3 end = camera->WorldToScreenPoint(start + direction);
    const engine::Vec2 d = Unit(engine::Vec2(end.x, end.y) - basePixel);
    return d == engine::Vec2(0.0f) ? fallback : d;
}

void PilotHands::Work(Stick& stick, engine::Vec2 base, engine::Vec3 direction, float drag,
                      engine::ScriptedInputSource& source) {
    if (direction == engine::Vec3(0.0f)) {
        if (stick.down) source.FingerUp(stick.finger, stick.at);
        stick.down = stick.dragging = false;
        return;
    }
    if (!stick.down) {
        stick.down = true;
        stick.dragging = false;
        stick.at = base;
        source.FingerDown(stick.finger, base);
        return;
    }
    stick.dragging = true;
    const engine::Vec2 to = base + ScreenDirection(base, direction) * drag;
    if (to != stick.at) {
        stick.at = to;
        source.FingerMove(stick.finger, to);
    }
}

void PilotHands::Act(const PilotIntent& intent, engine::Vec2 screen, engine::ScriptedInputSource& source) {
    const float drag = kDrag * screen.y;
    const GameOptions& options = GameOptions::Current();
    // The left-handed layout trades the halves; the bases mirror with them.
    const engine::Vec2 moveBase = options.leftHanded ? engine::Vec2(1 - kMoveBase.x, kMoveBase.y) : kMoveBase;
    const engine::Vec2 aimBase = options.leftHanded ? engine::Vec2(1 - kAimBase.x, kAimBase.y) : kAimBase;
    // With auto-fire the pilot plays one-thumbed: it never touches the aim stick, and it fires by
    // standing still in short stands between steps (OneThumbRhythm). It keeps walking while
    // auto-fire has nothing to shoot at, and closes in on a target at the very end of the range.
    const bool oneThumb = options.autoFire;
    engine::Vec3 move = intent.move;
    if (oneThumb) {
        bool inReach = false, onTarget = false;
        if (SinglePlayerNetworkedPlayer* me = SinglePlayerNetworkedPlayer::myPlayer(); me && intent.aim != engine::Vec3(0.0f))
            if (IEnemy* target = me->AssistPick()) {
                const Weapon* gun = me->weapon.Get();
                const float range = gun ? const_cast<Weapon*>(gun)->Range() : 0.0f;
                const engine::Vec3 d = target->GetTransform()->position() - me->transform().position();
                inReach = std::sqrt(d.x * d.x + d.z * d.z) < kOneThumbReach * range;
                onTarget = me->AutoFireFacing();
            }
        move = rhythm_.Move(engine::Time::time(), intent.move, inReach, intent.dodge, onTarget);
    }
    Work(move_, moveBase * screen, move, drag, source);
    Work(aim_, aimBase * screen, oneThumb ? engine::Vec3(0.0f) : intent.aim, drag, source);
    if (tapDown_) {
        source.FingerUp(kTapFinger, tapAt_);
        tapDown_ = false;
    } else if (intent.tap) {
        tapAt_ = intent.tapPoint;
        source.FingerDown(kTapFinger, tapAt_);
        tapDown_ = true;
    }
}

void PilotHands::Release(engine::ScriptedInputSource& source) {
    Act(PilotIntent{}, engine::Vec2(1.0f), source);
    if (tapDown_) Act(PilotIntent{}, engine::Vec2(1.0f), source);
}
