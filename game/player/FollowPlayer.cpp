/*
 * Moves the camera rig after the player each late frame and feeds what hangs on it: the sound
 * listener, the parallax vector and the cutaway value for the shaders. Follow builds targetPos
 * from the player's position and look-ahead, passes it through the room filter into
 * filteredTargetPos, lets a forced target replace that, and eases the rig towards the result.
 * ResetPosition and ForceTarget start from filteredTargetPos, so they build on the last Follow
 * step that was not frozen.
 */
#include "player/FollowPlayer.h"

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "input/Input.h"
#include "math/MathUtil.h"
#include "math/Plane.h"
#include "effects/SoundManager.h"
#include "player/PersistentAudioListener.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "render/CameraComponent.h"
#include "render/Shader.h"

using engine::MathUtil;
using engine::Vec3;

namespace {
Vec3 FilterCameraPosition(Vec3 p) { return FollowPlayer::cameraFilter ? FollowPlayer::cameraFilter(p) : p; }
} // namespace

void FollowPlayer::Describe(engine::TypeBuilder<FollowPlayer>& t) {
    t.Field("bossIntroCurve", &FollowPlayer::bossIntroCurve);
    t.Field("bossIntroFovCurve", &FollowPlayer::bossIntroFovCurve);
    t.Field("bossIntroDuration", &FollowPlayer::bossIntroDuration);
}

void FollowPlayer::OnCreate() {
    followPlayer_ = engine::Handle<FollowPlayer>(this);
    lastPos = transform().position();
    // World sounds are as loud as their distance from the rig says.
    SoundManager::SetListener(&gameObject());
}

void FollowPlayer::OnDestroy() {
    // If a newer rig has registered itself in OnCreate, destroying the older one must leave the
    // instance and the listener alone.
    if (followPlayer_.Get() == this) {
        followPlayer_.Reset();
        SoundManager::SetListener(nullptr);
    }
}

void FollowPlayer::SetPlayer(SinglePlayerNetworkedPlayer* character) {
    player = engine::Handle<SinglePlayerNetworkedPlayer>(character);
    if (!character) return;
    const Vec3 p = character->transform().position();
    Vec3 rig = transform().position();
    // Jumps straight over the player in x and z without easing, and keeps the rig's height.
    transform().SetPosition(Vec3(p.x, rig.y, p.z));
    offset = Vec3(0.0f);
    // The listener sits 2 units in front of where the screen centre meets the ground.
    const engine::CameraComponent* camera = gameObject().GetComponentInChildren<engine::CameraComponent>();
    if (!camera) camera = engine::CameraComponent::main();
    if (camera) {
        const engine::Vec2 screen = engine::Input::screenSize();
        const engine::Ray ray = camera->ScreenPointToRay(screen * 0.5f);
        float d = 0;
        // With the ground 20 units along the ray, the listener goes 18 units along the camera's
        // forward. If the ray misses the plane, the listener stays where it is.
        if (engine::Plane(Vec3(0, 1, 0), Vec3(0.0f)).Raycast(ray.origin, ray.direction, d)) {
            const Vec3 listener = camera->transform().position() + camera->transform().forward() * (d - 2);
            PersistentAudioListener::Move(listener);
            listenerOffset = listener - transform().position();
        }
    }
}

void FollowPlayer::ResetPosition(Vec3 extra) { transform().SetPosition(filteredTargetPos + extra); }

void FollowPlayer::ForceTarget(Vec3 extra, bool force) {
    // The target is fixed at the moment of the call. While forcing is on, Follow copies
    // forcedTarget into filteredTargetPos, so after such a step another call adds its extra to the
    // forced point, not to the player's.
    forcedTarget = filteredTargetPos + extra;
    forcingTarget = force;
}

void FollowPlayer::ForcePosition(Vec3 position) {
    engine::Log::Info("Force");
    // An earlier run still in progress would clear forcingTarget at its own end, in the middle of
    // the new one.
    StopSequence(forcing_);
    forcing_ = StartSequence(ForcePositionAsync(position));
}

engine::Sequence FollowPlayer::ForcePositionAsync(Vec3 position) {
    forcingTarget = true;
    for (int i = 0; i < kForcedFrames; ++i) {
        transform().SetPosition(position);
        // Follow also runs in these frames; with its target equal to the rig's position, its
        // easing has nothing to move.
        forcedTarget = position;
        co_await engine::Wait::NextFrame();
    }
    forcingTarget = false;
}

void FollowPlayer::Follow(float dt) {
    SinglePlayerNetworkedPlayer* character = player.Get();
    if (!character) return;
    const Vec3 p = character->transform().position();
    if (!freeze) {
        const Vec3 target = character->CameraOffset();
        const float remaining = MathUtil::SqrMagnitude(target - offset);
        // The step grows with the squared distance: 4 units away the offset moves at 8 units per
        // second, 1 unit away at 0.5. It swings out quickly and settles softly.
        offset = MathUtil::MoveTowards(offset, target, dt * remaining * 0.5f);
        targetPos = Vec3(p.x, 0.0f, p.z) + offset;
        filteredTargetPos = FilterCameraPosition(targetPos);
        if (forcingTarget) filteredTargetPos = forcedTarget;
        // Also true while a forced target differs from the player's own, not just when the room
        // filter moved the point.
        outOfCameraBounds = targetPos != filteredTargetPos;
        interpSpeed = kFollowSpeed;
        // Covers a share of the remaining gap, about 6.7 % per frame at 60 frames a second.
        transform().SetPosition(MathUtil::Lerp(transform().position(), filteredTargetPos, kFollowSpeed * dt));
    }
    // Runs during a freeze as well, so the sound stays 2 units above the player while the rig
    // stands still.
    PersistentAudioListener::Move(p + Vec3(0, 2, 0));
    const Vec3 rig = transform().position();
    if (rig != lastPos) {
        if (!transitioning) {
            const Vec3 moved = rig - lastPos;
            engine::Vec4 parallax = engine::Shader::GetGlobalVector("_ParallaxPosition");
            parallax += engine::Vec4(moved, 0.0f);
            engine::Shader::SetGlobalVector("_ParallaxPosition", parallax);
        }
        // Updated during a transition too; otherwise the whole jump would be added to the parallax
        // once the transition ends.
        lastPos = rig;
    }
}

void FollowPlayer::OnLateFrame() {
    Follow(engine::Time::deltaTime());
    PublishCutaway();
}

void FollowPlayer::PublishCutaway() {
    const engine::GameObject* focus = cutawayFocus.Get();
    if (!focus)
        if (SinglePlayerNetworkedPlayer* character = player.Get(); character && !character->IsDead()) focus = &character->gameObject();
    // Without a focus, as when the player is dead, a radius of 0 is published so that the last
    // target does not linger. A focus at (3, 0, 5) gives (3, 1, 5, 2.2).
    engine::Vec4 value(0.0f);
    if (focus) value = engine::Vec4(focus->transform().position() + Vec3(0, kCutawayLift, 0), kCutawayRadius);
    engine::Shader::SetGlobalVector("_CutawayTarget", value);
}
