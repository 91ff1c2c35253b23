#include "ui/TutorialPrompts.h"

#include "core/GameObject.h"
#include "core/Time.h"
#include "input/Input.h"
#include "player/InputManager.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "player/Weapon.h"
#include "progression/DropFlight.h"
#include "progression/GameData.h"
#include "progression/PerkManager.h"
#include "progression/PerkSelectionUI.h"
#include "progression/XpObject.h"
#include "services/GameOptions.h"
#include "session/BossRoom.h"
#include "session/Door.h"
#include "session/LevelRoom.h"
#include "session/SinglePlayerLevelManager.h"
#include "store/PreferenceStore.h"

namespace {
constexpr std::array<std::string_view, 6> kNames{"move", "aim", "reload", "collect", "exit", "perk"};
size_t Index(TutorialPrompts::Step step) { return static_cast<size_t>(step); }
} // namespace

std::string TutorialPrompts::StoreKey(Step step) { return "tutorial." + std::string(kNames[Index(step)]); }

bool TutorialPrompts::IsDone(Step step) { return engine::PreferenceStore::Current().GetInt(StoreKey(step), 0) != 0; }

std::string TutorialPrompts::Text(Step step, bool leftHanded, bool pad) {
    const char* moveSide = leftHanded ? "right" : "left";
    const char* aimSide = leftHanded ? "left" : "right";
    switch (step) {
    case Step::Move: return pad ? "Left stick: move" : std::string("Drag on the ") + moveSide + " to move";
    case Step::Aim: return pad ? "Right stick: aim and fire" : std::string("Drag on the ") + aimSide + " to aim and fire";
    case Step::Reload: return pad ? "West button (X): reload" : "Tap RELOAD (or press R) to reload";
    case Step::Collect: return "Walk over the orbs to collect them";
    case Step::Exit: return "The door is open: walk through it";
    case Step::Perk: return pad ? "Pick a perk: d-pad, then A" : "Pick a perk: tap a card";
    case Step::Count: break;
    }
    return {};
}

void TutorialPrompts::OnStart() {
    for (size_t i = 0; i < done_.size(); ++i) done_[i] = IsDone(static_cast<Step>(i));
    // A save that has played before the prompts existed is no new save: its player knows the way.
    bool anyStep = false;
    for (bool d : done_) anyStep = anyStep || d;
    const engine::PreferenceStore& store = engine::PreferenceStore::Current();
    over_ = store.GetInt(kOverKey, 0) != 0 ||
            (!anyStep && (GameData::GetHighestLevel() > 0 || GameData::GetNodeProgress(0) > 0.0f));
    reloadsAtStart_ = InputManager::reloadPresses;
    touchesAtStart_ = DropFlight::touchCollections;
    roomAtStart_ = (readMoment ? readMoment() : GameMoment()).room;
    const PerkManager* pm = PerkManager::Instance();
    perksAtStart_ = pm ? pm->chosenInOrder.size() : 0;
    if (ObjectiveMessage* m = message.Get()) m->gameObject().SetActive(false);
}

void TutorialPrompts::MarkDone(Step step) {
    if (done_[Index(step)]) return;
    done_[Index(step)] = true;
    engine::PreferenceStore& store = engine::PreferenceStore::Current();
    store.SetInt(StoreKey(step), 1);
    store.Save();
}

void TutorialPrompts::Finish() {
    over_ = true;
    shown_ = Step::Count;
    engine::PreferenceStore& store = engine::PreferenceStore::Current();
    store.SetInt(kOverKey, 1);
    store.Save();
    if (ObjectiveMessage* m = message.Get()) m->gameObject().SetActive(false);
}

TutorialPrompts::Moment TutorialPrompts::GameMoment() {
    Moment m;
    const SinglePlayerLevelManager* level = SinglePlayerLevelManager::Instance();
    if (level) {
        m.room = level->transitionIndex;
        m.ending = level->endingLevel;
        const LevelRoom* room = level->currentRoom.Get();
        m.bossRoom = dynamic_cast<const BossRoom*>(room) != nullptr;
        const Door* exit = room && !level->IsTransitioning() ? room->GetDoor(E_DOOR_DIRECTION::EAST) : nullptr;
        m.exitOpen = exit && (exit->isOpen || exit->isOpening);
    }
    const PerkSelectionUI* perks = PerkSelectionUI::Instance();
    m.perkPanel = perks && perks->IsShown();
    if (!XpObject::goToPlayer) // once they fly to the player there is nothing to walk to
        for (const auto& orb : XpObject::allXP()) m.orbsResting = m.orbsResting || orb;
    // An empty magazine reloads by itself; the button is worth teaching once half of it is gone.
    if (SinglePlayerNetworkedPlayer* me = SinglePlayerNetworkedPlayer::myPlayer())
        if (Weapon* gun = me->weapon.Get()) m.magazineLow = !gun->reloading && gun->ammo * 2 <= gun->Capacity();
    return m;
}

TutorialPrompts::Step TutorialPrompts::Want(const Moment& m, const Done& done) {
    if (m.perkPanel) return done[Index(Step::Perk)] ? Step::Count : Step::Perk;
    if (m.bossRoom) return Step::Count;
    const auto fits = [&](Step s) {
        switch (s) {
        case Step::Collect: return m.orbsResting;
        case Step::Reload: return m.magazineLow;
        case Step::Exit: return m.exitOpen;
        default: return true;
        }
    };
    for (Step s : {Step::Move, Step::Aim, Step::Collect, Step::Reload, Step::Exit})
        if (!done[Index(s)] && fits(s)) return s;
    return Step::Count;
}

void TutorialPrompts::OnFrame() {
    if (over_) return;
    // What the player has done this frame.
    if (InputManager::MoveInput() != engine::Vec2(0.0f)) MarkDone(Step::Move);
    if (InputManager::HoldingAttackStrict()) MarkDone(Step::Aim);
    if (InputManager::reloadPresses != reloadsAtStart_) MarkDone(Step::Reload);
    if (DropFlight::touchCollections != touchesAtStart_) MarkDone(Step::Collect);
    const Moment moment = readMoment ? readMoment() : GameMoment();
    if (moment.room > roomAtStart_) MarkDone(Step::Exit);
    const PerkManager* pm = PerkManager::Instance();
    if (pm && pm->chosenInOrder.size() != perksAtStart_) MarkDone(Step::Perk);

    // The first rooms of the first run only.
    if (moment.room >= kTaughtRooms || moment.ending) {
        Finish();
        return;
    }
    const Step want = Want(moment, done_);
    ObjectiveMessage* m = message.Get();
    if (!m) return;
    engine::GameObject& shown = m->gameObject();
    const double now = engine::Time::time();
    if (want != shown_) {
        shown_ = want;
        shown.SetActive(false);
        hiddenAt_ = now - kRepeatDelay + 0.5; // the next prompt after half a second
        waiting_ = true;
    }
    if (shown_ == Step::Count) return;
    if (shown.activeSelf()) return;
    if (!waiting_) {
        waiting_ = true; // it has just hidden itself
        hiddenAt_ = now;
    }
    if (now - hiddenAt_ < kRepeatDelay) return;
    m->SetText(Text(shown_, GameOptions::Current().leftHanded, engine::Input::padConnected()));
    shown.SetActive(true); // it hides itself after its time
    waiting_ = false;
}
