#pragma once
// The camera rig ("MainCameraTarget"): follows the player with a look-ahead, stays inside the current
// room's camera bounds, keeps the sound listener over the player and scrolls the parallax value
// "_ParallaxPosition" by the rig's own movement.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "core/Sequence.h"
#include "math/Curve.h"
#include "math/Types.h"

class SinglePlayerNetworkedPlayer;

class FollowPlayer : public engine::Component {
public:
    static constexpr const char* kRigName = "MainCameraTarget";
    static constexpr float kFollowSpeed = 4;   // rig lerp factor per second
    static constexpr int kForcedFrames = 5;

    // ---- Tunables.
    engine::Curve bossIntroCurve = engine::Curve::EaseInOut(0, 0, 1, 1);    // [0, 1] -> [0, 1] swing
    engine::Curve bossIntroFovCurve = engine::Curve::EaseInOut(0, 0, 1, 1); // [0, 1] -> [0, 1] zoom
    float bossIntroDuration = 1; // game seconds

    // ---- State.
    engine::Handle<SinglePlayerNetworkedPlayer> player;
    engine::Vec3 offset{0.0f};
    engine::Vec3 targetPos{0.0f};
    engine::Vec3 filteredTargetPos{0.0f};
    bool outOfCameraBounds = false;
    float interpSpeed = 3;
    engine::Vec3 lastPos{0.0f};
    bool forcingTarget = false;
    engine::Vec3 forcedTarget{0.0f};
    engine::Vec3 listenerOffset{0.0f};

    static inline bool transitioning = false;
    static inline bool freeze = false;
    // The room clamp of the rig target (the level manager's FilterCameraPosition); identity when unset.
    using CameraFilter = engine::Vec3 (*)(engine::Vec3);
    static inline CameraFilter cameraFilter = nullptr;
    // What walls and props in front of the camera turn see-through for: the player, or while set
    // the object a boss introduction features. Published each frame as the global shader value
    // "_CutawayTarget" (xyz the point, w the radius).
    static inline engine::Handle<engine::GameObject> cutawayFocus;
    static constexpr float kCutawayRadius = 2.2f;   // world units round the line of sight
    static constexpr float kCutawayLift = 1.0f;     // world units above the feet the line aims at

    static void Describe(engine::TypeBuilder<FollowPlayer>& t);
    std::string_view TypeName() const override { return "FollowPlayer"; }

    static FollowPlayer* Instance() { return followPlayer_.Get(); }

    void SetPlayer(SinglePlayerNetworkedPlayer* character);
    void ForcePosition(engine::Vec3 position);
    void ResetPosition(engine::Vec3 offset);
    void ForceTarget(engine::Vec3 offset, bool force);
    // One follow step (what the late-frame hook runs).
    void Follow(float dt);
    // Publishes the cut-away's target for the frame about to be drawn.
    void PublishCutaway();

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnLateFrame() override;

private:
    engine::Sequence ForcePositionAsync(engine::Vec3 position);
    engine::SequenceHandle forcing_;
    static inline engine::Handle<FollowPlayer> followPlayer_;
};
