#pragma once
// The visible character model: the pivots the character turns (head, upper body, legs, the gun's
// aim-up pivot), the weapon containers "WeaponContainer" and "WeaponContainer_L", the right-arm
// pivot "arm_right_pivot", the head flinch on hits, the easing of pivots back to rest and the gun
// raised when a wall is in front of it.
#include <string>
#include <string_view>
#include <vector>

#include "animation/AnimationEventReceiver.h"
#include "content/TypeBuilder.h"
#include "core/Handle.h"
#include "math/Types.h"
#include "player/BodyPart.h"

namespace engine {
class AnimationController;
class GameObject;
class ParticleSystem;
class Transform;
} // namespace engine
class SinglePlayerNetworkedPlayer;
class Weapon;

// Clip events it takes: "PlayFootStep" and "menuMuzzleEffect".
class Body : public BodyPart, public engine::AnimationEventReceiver {
public:
    static constexpr const char* kTemplateFolder = "Prefabs/SinglePlayer/Bodies/";
    static constexpr float kFlinchDegrees = 15;       // full-strength head turn on a hit
    static constexpr float kHeadReturnSpeed = 120;    // degrees per second
    static constexpr float kPivotReturnSpeed = 2;     // units per second
    static constexpr float kAimUpSpeed = 900;         // degrees per second

    // ---- Tunables (template).
    engine::Handle<engine::GameObject> headPivot, bodyPivot, legsPivot;
    engine::Handle<engine::GameObject> bodyPivotAnim;
    engine::Handle<engine::GameObject> weaponPivot;
    engine::Handle<engine::GameObject> headPivot_damage;
    std::vector<engine::Handle<engine::GameObject>> heads;
    int32_t headType = 0;
    engine::Handle<engine::ParticleSystem> menuMuzzle;
    std::string charName = "name";
    float sortOrder = 0;
    engine::Quat defaultHeadRotation{1, 0, 0, 0};

    // ---- State.
    engine::Handle<engine::GameObject> aimUpPivot;
    engine::Handle<engine::GameObject> armRightFemale;
    engine::Handle<engine::GameObject> attackTransform;
    engine::Handle<engine::AnimationController> anim;
    engine::Vec3 defaultBodyPosition{0.0f}, defaultLegsPosition{0.0f};
    engine::Quat aimUpRotation{1, 0, 0, 0}, aimUpRotationTarget{1, 0, 0, 0};
    bool stepTick = false;

    static void Describe(engine::TypeBuilder<Body>& t);
    std::string_view TypeName() const override { return "Body"; }

    // An instance of the body template "Prefabs/SinglePlayer/Bodies/<id>" and its Body; nullptr when
    // it cannot be built.
    static Body* CreateBody(std::string_view id);
    static std::string SelectedBodyId() { return "_Jin"; }
    static bool IsDefault(std::string_view id) { return id == "barbarian_head" || id == "gary_head"; }

    // Puts the weapon into the right ("WeaponContainer") or left ("WeaponContainer_L") container at
    // rest pose. False, with the error "<body> missing weapon container", when there is none.
    bool RigWeapon(Weapon* weapon, bool dual);
    void RigAimUpPivot();
    engine::Transform* RightArmPivot();
    // Head flinch away from `direction`; damage 20 and more gives the full 15 degrees, 2 and less 1.5.
    void TakeDamage(float damage, engine::Vec3 direction);
    void AimUp();
    void AimDown();
    void SetHead(int headType);
    void PlayFootStep() { stepTick = !stepTick; }
    void menuMuzzleEffect();
    void ResolveAttackTransform() { attackTransform.Reset(); }
    bool Select() override;
    void Ragdollify(engine::Transform* /*t*/, engine::Vec3 /*velocity*/) {}

    engine::Transform* HeadPivot() const;
    engine::Transform* BodyPivot() const;
    engine::Transform* LegsPivot() const;
    engine::AnimationController* Animator() const;
    SinglePlayerNetworkedPlayer* NetworkedPlayer();
    bool OnAnimationEvent(const engine::AnimEventDef& event) override;

protected:
    void OnCreate() override;
    void FirstActive() override;
    void OnFrame() override;
    void OnLateFrame() override;

private:
    bool Locked();
    engine::Handle<SinglePlayerNetworkedPlayer> networkedPlayer_;
    bool lookedUpPlayer_ = false;
    engine::Quat aimUpBase_{1, 0, 0, 0}; // the aim-up pivot's rest rotation
    bool aimUpBaseCaptured_ = false;
};
