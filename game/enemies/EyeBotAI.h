#pragma once
// The eye bot's body: a hovering sniper. On a warning it stops, shows a beam from its eye that
// tracks the target for warnDuration seconds, then fires an instant laser along the beam that hurts
// every player on the line. The beam object lives in world space beside the bot and follows the
// muzzle every frame; while the warning lasts it is drawn up to the first wall.
//
// Remote calls received: "SyncedWarning" () and "SyncedShot" (Vec3 position, Quat orientation).
#include <array>
#include <vector>

#include "animation/AnimationController.h"
#include "enemies/GeneralAI.h"
#include "physics/RaycastHit.h"

class EyeBotAI : public GeneralAI {
public:
    EyeBotAI() { hitPlayers.reserve(4); } // made ahead of the level; a shot hits within a fight
    static void RegisterRemoteCalls();
    static void Describe(engine::TypeBuilder<EyeBotAI>& t) {
        DescribeBody(t);
        t.Field("muzzle", &EyeBotAI::muzzle);
        t.Field("bodyTransform", &EyeBotAI::bodyTransform);
        t.Field("warnDuration", &EyeBotAI::warnDuration);
        t.Field("targetSpeed", &EyeBotAI::targetSpeed);
        t.Field("eyeBotLaser", &EyeBotAI::eyeBotLaser);
        t.Field("attackDamage", &EyeBotAI::attackDamage);
        t.Field("aimVisual", &EyeBotAI::aimVisual);
        t.Field("shotVisual", &EyeBotAI::shotVisual);
        t.Field("warnSound", &EyeBotAI::warnSound);
    }
    std::string_view TypeName() const override { return "EyeBotAI"; }

    // Reach of the beam and the shot, units.
    static constexpr float kBeamLength = 30.0f;

    // ---- Tunables.
    engine::Handle<engine::GameObject> muzzle;        // origin and direction of the beam
    engine::Handle<engine::GameObject> bodyTransform; // the hovering model
    float warnDuration = 3;                           // game seconds of warning before the shot
    float targetSpeed = 10;                           // turn toward the target while warning, per second
    engine::Handle<engine::AnimationController> eyeBotLaser; // the beam: "Aim" and "Shoot"
    int attackDamage = 0;                                    // to each player the shot hits
    // Parts of the beam shown while its controller is in "aim" and in "shoot".
    engine::Handle<engine::GameObject> aimVisual;
    engine::Handle<engine::GameObject> shotVisual;
    engine::SoundRef warnSound; // as the warning beam comes on

    // ---- Run-time state.
    float hoverOffset = 0; // phase of the hover, drawn once
    std::array<engine::RaycastHit, 10> hits{};
    std::vector<SinglePlayerNetworkedPlayer*> hitPlayers; // hit by the current shot
    float beamLength = kBeamLength;                       // as last drawn, units

    // Starts the warning sequence on the bot.
    void Warn(SinglePlayerNetworkedPlayer* target);
    void SyncedWarning();
    // Fires at once along the muzzle.
    void DoAttack();
    // The shot starts from the muzzle as it is now; the arguments only say where it was sent from.
    void SyncedShot(engine::Vec3 position, engine::Quat orientation);
    void Die(const engine::NetPlayer& damager) override;

protected:
    void OnStart() override;
    void OnLateFrame() override;
    void OnDestroy() override;

private:
    engine::Sequence Warning();
    engine::GameObject* Beam();
    engine::Transform& MuzzleTransform();
};
