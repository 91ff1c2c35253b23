#include "pilot/PilotSenses.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "effects/DynamicsManager.h"
#include "enemies/EnemyProjectile.h"
#include "enemies/EyeBotAI.h"
#include "enemies/GeneralAI.h"
#include "enemies/HamberderAI.h"
#include "enemies/SpiderAI.h"
#include "enemies/TurretAI.h"
#include "enemies/WaspAI.h"
#include "enemies/IEnemy.h"
#include "input/Input.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "physics/RaycastHit.h"
#include "player/FireEffect.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "player/Weapon.h"
#include "progression/HealthObject.h"
#include "progression/PerkSelectionUI.h"
#include "progression/XpObject.h"
#include "session/Door.h"
#include "session/LevelRoom.h"
#include "session/SinglePlayerLevelManager.h"
#include "core/Runtime.h"
#include "ui/Button.h"
#include "ui/MenuButton.h"
#include "ui/UiLayout.h"

namespace {

constexpr float kEyeHeight = 1.0f; // units above the feet that shots start at without a muzzle
constexpr float kArmReach = 1.6f;  // units ahead of the arm an obstacle makes the character raise the gun

engine::Vec3 Flat(engine::Vec3 v) {
    return engine::Vec3(v.x, 0.0f, v.z);
}

float FlatDistance(engine::Vec3 a, engine::Vec3 b) {
    const engine::Vec3 d = Flat(b - a);
    return std::sqrt(d.x * d.x + d.z * d.z);
}

// What the character's bullets collide with (the level's dynamics settings; every layer without).
engine::LayerMask FireMask() {
    const DynamicsManager* d = DynamicsManager::Instance();
    return d ? d->attackMask : engine::kAllLayers;
}

// Whether a shot from `from` toward the enemy's chest meets that enemy before anything else.
bool InLineOfFire(engine::Vec3 from, const IEnemy& enemy, engine::Vec3 at) {
    const engine::Vec3 to(at.x, from.y, at.z);
    const engine::Vec3 d = to - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length < 1e-3f) return true;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(from, d / length, hit, length + 1.0f, FireMask())) return false;
    const GeneralAI* body =
        hit.collider ? hit.collider->gameObject().GetComponentInParent<GeneralAI>() : nullptr;
    return body && &body->gameObject() == const_cast<IEnemy&>(enemy).GetGameObject();
}

// The character raises the gun (and its shots fly nowhere) while an obstacle stands within reach of
// its arm along the aim: a target behind one that close is not in the line of fire, however clear
// the line over it looks.
bool GunWouldRise(engine::Vec3 arm, engine::Vec3 target) {
    static const engine::LayerMask obstacles = engine::Physics::GetMask({"Obstacles"});
    const engine::Vec3 d = Flat(target - arm);
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    if (length < 1e-3f) return false;
    return engine::Physics::Raycast(arm, d / length, std::min(length, kArmReach), obstacles);
}

void ReadPerkPanel(PilotView& view) {
    const PerkSelectionUI* panel = PerkSelectionUI::Instance();
    view.perkPanel = panel && panel->IsShown();
    if (!view.perkPanel) return;
    view.perkSlots = {panel->perkA, panel->perkB, panel->perkC};
    for (size_t i = 0; i < 3; ++i) {
        view.perkButtonKnown[i] = false;
        if (i >= panel->buttons.size()) continue;
        const engine::Button* button = panel->buttons[i].Get();
        engine::UiRect rect;
        if (button && engine::UiLayout::RectOf(button->gameObject(), view.screen, rect)) {
            view.perkButtons[i] = rect.center();
            view.perkButtonKnown[i] = true;
        }
    }
}

} // namespace

void PilotSenses::AddAttackLine(PilotView& view, const GeneralAI& body) {
    if (view.projectileCount >= PilotView::kMaxProjectiles) return;
    engine::Vec3 from, toward;
    float reach = 0, width = 0;
    if (const auto* spider = dynamic_cast<const SpiderAI*>(&body); spider && spider->inBall) {
        // Curled: it is about to roll (or rolling) straight to its end point.
        from = spider->transform().position();
        toward = spider->rollEnd - from;
        reach = FlatDistance(from, spider->rollEnd) + 1.5f;
        width = 1.7f;
    } else if (const auto* bot = dynamic_cast<const EyeBotAI*>(&body); bot && bot->overrideMovement) {
        // Warning: the laser will fire along the beam; it tracks, so keep moving across it.
        const engine::GameObject* m = bot->muzzle.Get();
        const engine::Transform& t = m ? m->transform() : bot->transform();
        from = t.position();
        toward = t.forward();
        reach = EyeBotAI::kBeamLength;
        width = 2.0f;
    } else if (const auto* turret = dynamic_cast<const TurretAI*>(&body); turret && turret->charging) {
        const engine::GameObject* m = turret->muzzle.Get();
        const engine::Transform& t = m ? m->transform() : turret->transform();
        from = t.position();
        toward = t.forward();
        reach = 14.0f;
        width = 1.4f;
    } else if (const auto* wasp = dynamic_cast<const WaspAI*>(&body);
               wasp && (wasp->warning || (wasp->damageTrigger.Get() && wasp->damageTrigger.Get()->enabled()))) {
        // Hovering to warn, or dashing: the charge runs along the line to its end point.
        from = wasp->transform().position();
        toward = wasp->targetPosition - from;
        reach = FlatDistance(from, wasp->targetPosition) + 1.5f;
        width = 1.9f;
    } else {
        return;
    }
    const engine::Vec3 flat = Flat(toward);
    const float len = std::sqrt(flat.x * flat.x + flat.z * flat.z);
    if (len < 1e-4f) return;
    PilotView::Projectile& p = view.projectiles[static_cast<size_t>(view.projectileCount++)];
    p.position = from;
    p.direction = flat / len;
    p.reach = reach;
    p.width = width;
}

void PilotSenses::ReadReloadButton(PilotView& view, const engine::GameObject& near) {
    view.reloadButtonKnown = false;
    engine::GameObject* button = reloadButton_.Get();
    if (!button && view.time >= nextReloadSearch_) {
        // The controls come with the level: look once, and again a second later while not found.
        nextReloadSearch_ = view.time + 1.0;
        buttons_.clear();
        near.runtime().FindObjectsOfType<MenuButton>(buttons_);
        for (const MenuButton* b : buttons_)
            if (b->action == MenuAction::RELOAD) {
                reloadButton_ = &b->gameObject();
                button = reloadButton_.Get();
                break;
            }
    }
    engine::UiRect rect;
    if (button && button->activeInHierarchy() && engine::UiLayout::RectOf(*button, view.screen, rect)) {
        view.reloadButton = rect.center();
        view.reloadButtonKnown = true;
    }
}

void PilotSenses::AddVolley(PilotView& view, const GeneralAI& body) {
    if (view.volleyCount >= PilotView::kMaxVolleys) return;
    PilotView::Volley& v = view.volleys[static_cast<size_t>(view.volleyCount)];
    v.count = 0;
    // The hamberder king's chains of leaps are fought by the boss rules.
    if (const auto* hopper = dynamic_cast<const HamberderAI*>(&body);
        hopper && hopper->enemyType == E_ENEMY_TYPE::HAMBERDER) {
        // The ring it will land with; after that, the one on its way out.
        v.reach = kRingReach;
        v.width = kRingWidth;
        v.passed = 0;
        v.centre = hopper->jumpEndPosition;
        v.count = hopper->LandingRing(v.headings);
        const float flown = static_cast<float>(view.time - hopper->ringTime) * kRingSpeed;
        if (v.count == 0 && hopper->ringTime >= 0 && flown < kRingReach) {
            v.centre = hopper->ringCentre;
            v.count = HamberderAI::RingHeadings(hopper->ringFirst, hopper->ringShots, v.headings);
            v.passed = flown;
        }
    }
    if (v.count > 0) ++view.volleyCount;
}

bool PilotSenses::Visible(const IEnemy& enemy, engine::Vec3 arm, engine::Vec3 at) {
    Sight* slot = nullptr;
    for (Sight& s : sights_) {
        if (s.enemy == &enemy) {
            if (frame_ - s.frame < kSightFrames) return s.visible;
            slot = &s;
            break;
        }
        if (!slot || s.frame < slot->frame) slot = &s; // a free or the stalest entry
    }
    slot->enemy = &enemy;
    slot->frame = frame_;
    slot->visible = !GunWouldRise(arm, at);
    for (int i = 0; i < originCount_ && slot->visible; ++i)
        slot->visible = InLineOfFire(origins_[static_cast<size_t>(i)], enemy, at);
    return slot->visible;
}

void PilotSenses::Read(PilotView& view) {
    ++frame_;
    view.time = engine::Time::time();
    view.screen = engine::Input::screenSize();
    view.enemyCount = view.projectileCount = view.pickupCount = view.volleyCount = 0;
    ReadPerkPanel(view);

    SinglePlayerNetworkedPlayer* player = SinglePlayerNetworkedPlayer::myPlayer();
    view.alive = player && player->IsAlive();
    if (!view.alive) return;
    view.movementLocked = player->MovementLocked();
    view.position = player->transform().position();
    view.health = player->maxHealth > 0
                      ? static_cast<float>(player->health) / static_cast<float>(player->maxHealth)
                      : 0;
    if (Weapon* weapon = player->weapon.Get()) {
        view.ammo = weapon->ammo;
        view.capacity = std::max(1, weapon->Capacity());
        view.reloading = weapon->reloading;
        view.range = weapon->Range();
    }
    ReadReloadButton(view, player->gameObject());

    const SinglePlayerLevelManager* level = SinglePlayerLevelManager::Instance();
    LevelRoom* room = level ? level->currentRoom.Get() : nullptr;
    view.inRoom = room != nullptr;
    view.transitioning = level && level->IsTransitioning();
    view.exitOpen = false;
    view.orbsFlying = XpObject::goToPlayer;
    if (!room) return;
    // An opening door is as good as open: the walk there takes longer than its delay.
    if (const Door* exit = room->GetDoor(E_DOOR_DIRECTION::EAST); exit && (exit->isOpen || exit->isOpening)) {
        view.exitOpen = true;
        view.exitPosition = exit->transform().position();
        view.exitOutward = Door::DirectionToRotation(exit->direction) * engine::Vec3(0, 0, 1);
    }

    // Shots leave from the muzzle; before the gun is rigged, from chest height.
    engine::Vec3 muzzle = view.position + engine::Vec3(0, kEyeHeight, 0);
    if (Weapon* weapon = player->weapon.Get())
        if (engine::GameObject* m = weapon->muzzle.Get()) muzzle.y = m->transform().position().y;
    // The next shot's origin and heading, as the fire controller will take them.
    view.muzzle = muzzle;
    view.muzzleForward = Flat(player->transform().forward());
    if (const FireEffect* fire = player->fireEffect.Get(); fire && !fire->attackOrigins.empty()) {
        const size_t next = static_cast<size_t>(std::clamp<int32_t>(
            fire->attackOriginIndex, 0, static_cast<int32_t>(fire->attackOrigins.size()) - 1));
        if (const engine::GameObject* o = fire->attackOrigins[next].Get()) {
            view.muzzle = o->transform().position();
            view.muzzleForward = Flat(o->transform().forward());
        }
    }
    if (const float len = FlatDistance(engine::Vec3(0.0f), view.muzzleForward); len > 1e-4f)
        view.muzzleForward /= len;
    else
        view.muzzleForward = engine::Vec3(0, 0, 1);
    const engine::GameObject* armPivot = player->rightArmPivot.Get();
    const engine::Vec3 arm = armPivot ? armPivot->transform().position() : muzzle;
    // Shots leave from each hand in turn, a little to the side of the body: a line of fire counts
    // only when it is clear from every hand (from the body's middle, the corner of a wall passed
    // right beside one hand, and a third of the shots went into it).
    origins_[0] = muzzle;
    originCount_ = 1;
    if (const FireEffect* fire = player->fireEffect.Get()) {
        int n = 0;
        for (const auto& h : fire->attackOrigins)
            if (const engine::GameObject* o = h.Get(); o && n < static_cast<int>(origins_.size()))
                origins_[static_cast<size_t>(n++)] = o->transform().position();
        if (n > 0) originCount_ = n;
    }
    for (IEnemy* enemy : room->enemies) {
        if (view.enemyCount >= PilotView::kMaxEnemies) break;
        if (!enemy || enemy->IsDead()) continue;
        const engine::Transform* t = enemy->GetTransform();
        if (!t) continue;
        PilotView::Enemy& e = view.enemies[static_cast<size_t>(view.enemyCount++)];
        e.position = t->position();
        e.kind = enemy->GetEnemyType();
        e.distance = FlatDistance(view.position, e.position);
        e.visible = Visible(*enemy, arm, e.position);
        if (GeneralAI* body = enemy->GetGameObject()->GetComponent<GeneralAI>()) {
            e.health = body->health + static_cast<int>(body->shields);
            e.immune = body->DamageReduction() >= 1.0f;
            AddAttackLine(view, *body);
            AddVolley(view, *body);
        }
    }
    std::sort(view.enemies.begin(), view.enemies.begin() + view.enemyCount,
              [](const PilotView::Enemy& a, const PilotView::Enemy& b) { return a.distance < b.distance; });

    // Grunt shots fly on the player-trigger layer (they hit by trigger), the others on their own.
    static const engine::LayerMask projectileMask = engine::Physics::GetMask({"Projectile", "PlayerTrigger"});
    const int projectiles =
        engine::Physics::OverlapSphere(view.position, kProjectileRadius, hits_, projectileMask);
    for (int i = 0; i < projectiles && view.projectileCount < PilotView::kMaxProjectiles; ++i) {
        const EnemyProjectile* shot =
            hits_[static_cast<size_t>(i)]->gameObject().GetComponentInParent<EnemyProjectile>();
        if (!shot || shot->windingDown) continue;
        PilotView::Projectile& p = view.projectiles[static_cast<size_t>(view.projectileCount++)];
        p.position = shot->transform().position();
        const engine::Vec3 f = Flat(shot->transform().forward());
        const float len = std::sqrt(f.x * f.x + f.z * f.z);
        p.direction = len > 1e-4f ? f / len : engine::Vec3(0.0f);
        p.reach = p.width = 0;
    }

    for (const auto& handle : XpObject::allXP()) {
        if (view.pickupCount >= PilotView::kMaxPickups) break;
        if (const XpObject* orb = handle.Get())
            view.pickups[static_cast<size_t>(view.pickupCount++)] = {orb->transform().position(), false};
    }
    static const engine::LayerMask pickupMask = engine::Physics::GetMask({"Pickup"});
    const int pickups = engine::Physics::OverlapSphere(view.position, kPickupRadius, hits_, pickupMask);
    for (int i = 0; i < pickups && view.pickupCount < PilotView::kMaxPickups; ++i)
        if (const HealthObject* pickup =
                hits_[static_cast<size_t>(i)]->gameObject().GetComponentInParent<HealthObject>())
            view.pickups[static_cast<size_t>(view.pickupCount++)] = {pickup->transform().position(), true};
}
