/*
 * Runs a boss introduction as nested coroutines that share the camera rig, the camera's field of
 * view and the static freeze flag. WaitForIntro sets the flag, records where the rig and zoom
 * stand, awaits FeatureEnemy for the swing in and the boss's own introduction, then awaits Return
 * with the recorded values. Show turns allowGameplay off, and WaitForIntro turns it on again once
 * no enemy in the room is still in its introduction.
 */
#include "session/BossRoom.h"

#include "services/GameOptions.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "effects/SoundManager.h"
#include "enemies/IEnemy.h"
#include "player/FollowPlayer.h"
#include "player/GameCamera.h"
#include "render/CameraComponent.h"
#include "session/SinglePlayerLevelManager.h"

namespace {
// Gives how far x lies from a to b, clamped to [0, 1]. The ends may be passed in falling order: a
// = 12, b = 10, x = 11.5 gives -0.5 / -2 = 0.25. Equal ends give 0 instead of dividing by zero.
float InverseLerp(double a, double b, double x) {
    if (a == b) return 0;
    return static_cast<float>(std::clamp((x - a) / (b - a), 0.0, 1.0));
}
engine::Vec3 Lerp(engine::Vec3 a, engine::Vec3 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
engine::CameraComponent* Camera() {
    GameCamera* game = GameCamera::Instance();
    return game ? game->camera() : nullptr;
}
engine::Vec3 Filter(engine::Vec3 p) {
    const SinglePlayerLevelManager* lm = SinglePlayerLevelManager::Instance();
    return lm ? lm->FilterCameraPosition(p) : p;
}
} // namespace

void BossRoom::Describe(engine::TypeBuilder<BossRoom>& t) {
    DescribeRoom(t);
    t.Field("midRoom", &BossRoom::midRoom);
    t.Field("endRoom", &BossRoom::endRoom);
}

void BossRoom::Show() {
    LevelRoom::Show();
    // Set after the base call, so it holds whatever LevelRoom::Show does with the flag.
    allowGameplay = false;
    // Room for 16 enemies up front, so the copy in WaitForIntro does not allocate for a room of
    // that size or smaller.
    released_.reserve(16);
}

engine::Sequence BossRoom::WaitForIntro() {
    FollowPlayer* rig = FollowPlayer::Instance();
    FollowPlayer::freeze = true;
    if (!enemies.empty()) SoundManager::PlayBossIntro();
    if (!enemies.empty() && rig) {
        // Read before FeatureEnemy moves the rig, since this is the place Return swings back to.
        const engine::Vec3 back = Filter(rig->transform().position());
        engine::CameraComponent* camera = Camera();
        // Zero stands for "no camera"; the endFov > 0 test at the end of Return then leaves the
        // zoom alone.
        const float fov = camera ? camera->fieldOfView : 0.0f;
        co_await FeatureEnemy(enemies.front(), true);
        co_await Return(back, fov);
    }
    auto anyIntro = [this] {
        return std::any_of(enemies.begin(), enemies.end(), [](IEnemy* e) { return e->DoingIntro(); });
    };
    // FeatureEnemy has waited for the first enemy only; this holds the room until the others are
    // done too.
    while (anyIntro())
        co_await engine::Wait::NextFrame();
    // Set before the releases, so anything EndIntro runs already finds gameplay allowed.
    allowGameplay = true;
    released_.assign(enemies.begin(), enemies.end()); // EndIntro may change the list
    for (IEnemy* e : released_)
        e->EndIntro();
    // Drops the raw pointers, which must not outlive the enemies, while the vector keeps its
    // capacity.
    released_.clear();
    FollowPlayer::freeze = false;
}

engine::Sequence BossRoom::FeatureEnemy(IEnemy* enemy, bool first) {
    if (!enemy) co_return;
    FollowPlayer* rig = FollowPlayer::Instance();
    engine::Transform* target = enemy->GetTransform();
    // Reduced motion: the camera stays with the player, unzoomed, while the boss plays its
    // introduction.
    if (rig && target && !GameOptions::Current().reducedMotion) {
        const engine::Vec3 start = rig->transform().position();
        const engine::Vec3 end = target->position();
        engine::CameraComponent* camera = Camera();
        const float startFov = camera ? camera->fieldOfView : 0.0f;
        // The first close-up narrows the view: from 60 degrees, 60 * 0.8 = 48. Later ones keep the
        // starting value.
        const float endFov = first ? startFov * kFirstIntroZoom : startFov;
        FollowPlayer::cutawayFocus = engine::Handle<engine::GameObject>(&target->gameObject());
        const double swingStart = engine::Time::time();
        const double swingEnd = swingStart + rig->bossIntroDuration;
        engine::Log::InfoF("Swinging to {}", swingStart);
        while (engine::Time::time() <= swingEnd) {
            const float u = InverseLerp(swingStart, swingEnd, engine::Time::time());
            // Rig and camera are looked up again on each pass, because either may have gone while
            // the coroutine was suspended.
            if ((rig = FollowPlayer::Instance())) {
                rig->transform().SetPosition(Lerp(start, end, rig->bossIntroCurve.Evaluate(u)));
                if ((camera = Camera())) camera->fieldOfView = Lerp(startFov, endFov, rig->bossIntroFovCurve.Evaluate(u));
            }
            co_await engine::Wait::NextFrame();
        }
    }
    // Reached with or without the swing, so reduced motion skips only the camera work and the
    // introduction still plays.
    enemy->DoIntroStuff();
    while (enemy->DoingIntro())
        co_await engine::Wait::NextFrame();
    FollowPlayer::cutawayFocus = {};
}

engine::Sequence BossRoom::Return(engine::Vec3 cameraEndPos, float endFov) {
    FollowPlayer* rig = FollowPlayer::Instance();
    // Under reduced motion FeatureEnemy never moved the rig, so there is nothing to swing back.
    if (!rig || GameOptions::Current().reducedMotion) co_return;
    const engine::Vec3 start = Filter(rig->transform().position());
    engine::CameraComponent* camera = Camera();
    const float startFov = camera ? camera->fieldOfView : endFov;
    const double swingStart = engine::Time::time();
    const double swingEnd = swingStart + rig->bossIntroDuration;
    while (engine::Time::time() <= swingEnd) {
        // The ends are swapped on purpose, so u falls from 1 to 0 and the same curves play
        // backwards. For a swing from 10 to 12 s, u is 0.75 at 10.5 s; position therefore uses 1 -
        // curve, while the zoom lerps from endFov at 0 to startFov at 1.
        const float u = InverseLerp(swingEnd, swingStart, engine::Time::time());
        if ((rig = FollowPlayer::Instance())) {
            rig->transform().SetPosition(Lerp(start, cameraEndPos, 1 - rig->bossIntroCurve.Evaluate(u)));
            if ((camera = Camera())) camera->fieldOfView = Lerp(endFov, startFov, rig->bossIntroFovCurve.Evaluate(u));
        }
        co_await engine::Wait::NextFrame();
    }
    // The rig's follow puts the position back; nothing else would restore the zoom, and the last
    // frame of the swing stops a little short of it.
    if ((camera = Camera()) && endFov > 0) camera->fieldOfView = endFov;
}
