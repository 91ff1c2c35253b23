#pragma once
// The spider's body: a melee enemy that curls into a ball, turns toward its target for a short
// warning and rolls in a straight line along the navigation mesh, hurting what it runs into. While
// curled it shrugs off damage (ballDamageReduction). The roll runs on the body, not as a job of the
// controller, so it finishes whatever state the controller moves to meanwhile.
#include <vector>

#include "content/ContentRefs.h"
#include "enemies/GeneralAI.h"
#include "physics/Collider.h"
#include "render/ParticleSystem.h"
#include "render/TrailRenderer.h"

class SpiderAI : public GeneralAI {
public:
    static void Describe(engine::TypeBuilder<SpiderAI>& t) {
        DescribeBody(t);
        t.Field("rollSpeed", &SpiderAI::rollSpeed);
        t.Field("rollAccel", &SpiderAI::rollAccel);
        t.Field("rollWarnDelay", &SpiderAI::rollWarnDelay);
        t.Field("ballDamageReduction", &SpiderAI::ballDamageReduction);
        t.Field("damageTrigger", &SpiderAI::damageTrigger);
        t.Field("contactTrigger", &SpiderAI::contactTrigger);
        t.Field("ballTrails", &SpiderAI::ballTrails);
        t.Field("jumpOffEffect", &SpiderAI::jumpOffEffect);
        t.Field("rollSound", &SpiderAI::rollSound);
        t.Field("legsModel", &SpiderAI::legsModel);
        t.Field("ballModel", &SpiderAI::ballModel);
    }
    std::string_view TypeName() const override { return "SpiderAI"; }

    // The longest roll, units.
    static constexpr float kRollLength = 30.0f;

    // ---- Tunables.
    float rollSpeed = 10;           // top rolling speed, units per second
    float rollAccel = 20;           // units per second squared
    float rollWarnDelay = 0.5f;     // game seconds spent turning toward the roll before it starts
    float ballDamageReduction = 1;  // [0, 1] while curled; 1 takes no damage
    engine::Handle<engine::Collider> damageTrigger;  // on only while rolling
    engine::Handle<engine::Collider> contactTrigger; // off while rolling
    std::vector<engine::Handle<engine::TrailRenderer>> ballTrails; // emit while curled
    engine::Handle<engine::ParticleSystem> jumpOffEffect;          // played (with its children) as the roll ends
    engine::SoundRef rollSound;
    // The walking model and the curled one; the body shows one of them as "Ball" says.
    engine::Handle<engine::GameObject> legsModel;
    engine::Handle<engine::GameObject> ballModel;

    // ---- Run-time state.
    bool inBall = false;
    bool moving = false, lastMoving = false, lastInBall = false;
    bool rolling = false; // from the end of the warning to the end of the roll
    engine::Vec3 rollEnd{0.0f};

    float DamageReduction() override { return inBall ? ballDamageReduction : 0.0f; }
    // rollEnd = where a straight walk on the mesh toward the target, kRollLength long, stops.
    void SetUpRoll(engine::Transform* target);
    // Starts the roll toward rollEnd on the body.
    void DoRoll();
    void Animate(engine::Vec3 velocity, float angularVelocity) override;

protected:
    void OnStart() override;

private:
    engine::Sequence Roll();
    void ShowBall(bool ball);
    void SetTrails(bool emitting);
};
