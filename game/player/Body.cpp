/*
 * Builds the character's visible body, hangs weapons on it and animates small reactions on top of
 * its clips. TakeDamage sets a pose at once and AimUp and AimDown only set a goal; OnFrame then
 * eases the pivots back to rest and OnLateFrame turns the weapon pivot toward its goal. Both stand
 * still while the owning player's movement is locked. The rest positions come from FirstActive,
 * and the raise works only once aimUpPivot is set, as RigAimUpPivot does.
 */
#include "player/Body.h"

#include <cmath>

#include "animation/AnimationController.h"
#include "content/TemplateLibrary.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "math/MathUtil.h"
#include "math/Rotation.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "player/Weapon.h"
#include "progression/TavPlayerPrefs.h"
#include "render/ParticleSystem.h"
#include "services/Util.h"
#include "session/PrefabFactory.h"

using engine::MathUtil;
using engine::Quat;
using engine::Rotation;
using engine::Vec3;

void Body::Describe(engine::TypeBuilder<Body>& t) {
    DescribePart(t);
    t.Field("headPivot", &Body::headPivot);
    t.Field("bodyPivot", &Body::bodyPivot);
    t.Field("legsPivot", &Body::legsPivot);
    t.Field("bodyPivotAnim", &Body::bodyPivotAnim);
    t.Field("weaponPivot", &Body::weaponPivot);
    t.Field("headPivot_damage", &Body::headPivot_damage);
    t.Field("heads", &Body::heads);
    t.Field("headType", &Body::headType);
    t.Field("menuMuzzle", &Body::menuMuzzle);
    t.Field("charName", &Body::charName);
    t.Field("sortOrder", &Body::sortOrder);
    t.Field("defaultHeadRotation", &Body::defaultHeadRotation);
}

// Gives null for an empty id, a template that cannot be made, or one without a Body. When a
// factory exists its answer is final: the library is not tried after it fails.
Body* Body::CreateBody(std::string_view id) {
    if (id.empty()) return nullptr;
    engine::GameObject* object = nullptr;
    if (PrefabFactory* factory = PrefabFactory::Instance()) {
        object = factory->CreateBodyPrefab(id);
    } else if (engine::TemplateLibrary* library = engine::TemplateLibrary::Current()) {
        // No factory in the scene (tools, tests): the body templates sit in one folder.
        object = library->Instantiate(std::string(kTemplateFolder) + std::string(id));
    }
    if (!object) return nullptr;
    Body* body = object->GetComponent<Body>();
    if (!body) {
        engine::Log::ErrorF("{}{}: the body template has no Body", kTemplateFolder, id);
        // The instance is already in the scene, so it is removed here rather than left behind with
        // no one holding it.
        engine::Runtime::Destroy(object);
    }
    return body;
}

void Body::OnCreate() {
    // An animator that is already assigned wins over the one found in the children.
    if (!anim) anim = engine::Handle<engine::AnimationController>(gameObject().GetComponentInChildren<engine::AnimationController>(true));
}

void Body::FirstActive() {
    BodyPart::FirstActive();
    // Whatever position the pivots have now becomes the rest position OnFrame pulls them back to,
    // so they must not be displaced before the first activation.
    if (auto* t = BodyPivot()) defaultBodyPosition = t->localPosition();
    if (auto* t = LegsPivot()) defaultLegsPosition = t->localPosition();
}

bool Body::RigWeapon(Weapon* weapon, bool dual) {
    engine::GameObject* container = Util::FindChildRecursive(&gameObject(), dual ? "WeaponContainer_L" : "WeaponContainer");
    if (!container) {
        engine::Log::ErrorF("{} missing weapon container", gameObject().name());
        return false;
    }
    // With a null weapon the call is just a test that the container exists.
    if (!weapon) return true;
    // Parented first, because the local values set below are relative to the container; they put
    // the weapon exactly on it at its unscaled size.
    weapon->gameObject().SetParent(container, false);
    engine::Transform& t = weapon->transform();
    t.SetLocalPosition(Vec3(0.0f));
    t.SetLocalRotation(Rotation::Identity());
    t.SetLocalScale(Vec3(1.0f));
    return true;
}

void Body::RigAimUpPivot() {
    aimUpPivot = weaponPivot;
    armRightFemale = engine::Handle<engine::GameObject>(Util::FindChildRecursive(&gameObject(), "arm_right_female"));
    // The renderer draws no shadows, so there is no receiving to switch off.
}

engine::Transform* Body::RightArmPivot() {
    // Searches the hierarchy by name on each call, and gives null when the body has no such pivot.
    engine::GameObject* pivot = Util::FindChildRecursive(&gameObject(), "arm_right_pivot");
    return pivot ? &pivot->transform() : nullptr;
}

void Body::TakeDamage(float damage, Vec3 direction) {
    engine::GameObject* head = headPivot_damage.Get();
    if (!head) return;
    // Strength grows with damage up to 20 and never falls below a tenth: damage 5 gives 0.25,
    // damage 1 gives 0.1 instead of 0.05, and 40 gives 1.
    const float s = MathUtil::Clamp(MathUtil::InverseLerp(0, 20, damage), 0.1f, 1.0f);
    // Starting from the rest pose makes a new hit replace the last flinch, so rapid hits cannot
    // wind the head further and further round.
    head->transform().SetLocalRotation(defaultHeadRotation);
    // Turn about the horizontal axis across the hit, so the head tips away from it.
    const Vec3 axis = MathUtil::Normalized(Vec3(-direction.z, 0.0f, direction.x));
    // For a full-strength hit travelling along +z the axis is (-1, 0, 0), and the two minus signs
    // give a turn of +kFlinchDegrees about x.
    const Vec3 euler = axis * (s * -kFlinchDegrees);
    // Multiplied on the left of the world rotation, so the turn is about world axes, as the hit
    // direction is, and not about the head's own.
    head->transform().SetRotation(Rotation::Euler(euler) * head->transform().rotation());
}

// Only the goal changes here; OnLateFrame turns toward it step by step, so reversing midway
// continues from the current angle.
void Body::AimUp() { aimUpRotationTarget = Rotation::AngleAxis(-90.0f, Vec3(1, 0, 0)); }
void Body::AimDown() { aimUpRotationTarget = Rotation::Identity(); }

// At most one head stays active; a type outside the list, such as -1, hides them all.
void Body::SetHead(int type) {
    headType = type;
    for (size_t i = 0; i < heads.size(); ++i)
        if (engine::GameObject* head = heads[i].Get()) head->SetActive(static_cast<int>(i) == type);
}

void Body::menuMuzzleEffect() {
    if (engine::ParticleSystem* muzzle = menuMuzzle.Get()) {
        muzzle->Play();
        std::vector<engine::ParticleSystem*> children;
        // The gathered list may contain the muzzle itself, which is why the loop skips it rather
        // than starting it twice.
        muzzle->gameObject().GetComponentsInChildren(children);
        for (engine::ParticleSystem* p : children)
            if (p != muzzle) p->Play();
    }
}

bool Body::Select() {
    // Stored for the menus; the character is still built from SelectedBodyId, which does not read it.
    TavPlayerPrefs::SetString("selectedBody", id);
    // The choice is stored even for a locked body; the result tells the caller whether it is
    // unlocked.
    return IsUnlocked();
}

engine::Transform* Body::HeadPivot() const { return headPivot ? &headPivot->transform() : nullptr; }
engine::Transform* Body::BodyPivot() const { return bodyPivot ? &bodyPivot->transform() : nullptr; }
engine::Transform* Body::LegsPivot() const { return legsPivot ? &legsPivot->transform() : nullptr; }

engine::AnimationController* Body::Animator() const { return anim.Get(); }

SinglePlayerNetworkedPlayer* Body::NetworkedPlayer() {
    // The search repeats while the handle is empty, so a body that is put under a player only
    // after its first lookup still finds it.
    if (!lookedUpPlayer_ || !networkedPlayer_) {
        lookedUpPlayer_ = true;
        networkedPlayer_ = engine::Handle<SinglePlayerNetworkedPlayer>(gameObject().GetComponentInParent<SinglePlayerNetworkedPlayer>(true));
    }
    return networkedPlayer_.Get();
}

bool Body::Locked() {
    SinglePlayerNetworkedPlayer* player = NetworkedPlayer();
    // A body with no player above it counts as unlocked and keeps animating.
    return player && player->movementLocked;
}

void Body::OnFrame() {
    if (Locked()) return;
    const float dt = engine::Time::deltaTime();
    // The comparison skips the write while the pivot is at rest; steps are scaled by the frame
    // time, so the return speed does not depend on the frame rate.
    if (auto* t = BodyPivot(); t && t->localPosition() != defaultBodyPosition)
        t->SetLocalPosition(MathUtil::MoveTowards(t->localPosition(), defaultBodyPosition, kPivotReturnSpeed * dt));
    if (auto* t = LegsPivot(); t && t->localPosition() != defaultLegsPosition)
        t->SetLocalPosition(MathUtil::MoveTowards(t->localPosition(), defaultLegsPosition, kPivotReturnSpeed * dt));
    if (engine::GameObject* head = headPivot_damage.Get()) {
        engine::Transform& t = head->transform();
        if (t.localRotation() != defaultHeadRotation)
            t.SetLocalRotation(Rotation::RotateTowards(t.localRotation(), defaultHeadRotation, kHeadReturnSpeed * dt));
    }
}

void Body::OnLateFrame() {
    if (Locked()) return;
    engine::GameObject* pivot = aimUpPivot.Get();
    if (!pivot) return;
    // The rest rotation has to be read before this method first writes to the pivot, otherwise the
    // raise would become part of it.
    if (!aimUpBaseCaptured_) {
        aimUpBase_ = pivot->transform().localRotation();
        aimUpBaseCaptured_ = true;
    }
    if (aimUpRotation != aimUpRotationTarget)
        aimUpRotation = Rotation::RotateTowards(aimUpRotation, aimUpRotationTarget, kAimUpSpeed * engine::Time::deltaTime());
    // Nothing animates this pivot back each frame, so the raise is applied to its rest rotation
    // rather than stacked on the previous frame's result.
    pivot->transform().SetLocalRotation(aimUpRotation * aimUpBase_);
}

// AnimatorShim stops at the first receiver that returns true, so an unknown name must return false
// for the next receiver to get its turn.
bool Body::OnAnimationEvent(const engine::AnimEventDef& event) {
    if (event.function == "PlayFootStep") {
        PlayFootStep();
        return true;
    }
    if (event.function == "menuMuzzleEffect") {
        menuMuzzleEffect();
        return true;
    }
    return false;
}
