#include "ui/TutorialPrompts.h"

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "ui/RectTransform.h"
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
size_t Index(TutorialPrompts::Step step) { return static_cast<size_t>(step); }
// The store's keys, whole, so that marking a step done in play composes no text.
constexpr std::array<std::string_view, 6> kKeys{"tutorial.move",    "tutorial.aim",  "tutorial.reload",
                                                 "tutorial.collect", "tutorial.exit", "tutorial.perk"};
} // namespace

std::string_view TutorialPrompts::StoreKey(Step step) { return kKeys[Index(step)]; }

bool TutorialPrompts::IsDone(Step step) { return engine::PreferenceStore::Current().GetInt(StoreKey(step), 0) != 0; }

std::string TutorialPrompts::Text(Step step, bool leftHanded, bool pad) {
    std::string text;
    ComposeText(text, step, leftHanded, pad);
    return text;
}

void TutorialPrompts::ComposeText(std::string& out, Step step, bool leftHanded, bool pad) {
    const char* moveSide = leftHanded ? "right" : "left";
    const char* aimSide = leftHanded ? "left" : "right";
    out.clear();
    switch (step) {
    case Step::Move:
        if (pad) out.append("Left stick: move");
        else out.append("Drag on the ").append(moveSide).append(" to move");
        break;
    case Step::Aim:
        if (pad) out.append("Right stick: aim and fire");
        else out.append("Drag on the ").append(aimSide).append(" to aim and fire");
        break;
    case Step::Reload: out.append(pad ? "West button (X): reload" : "Tap RELOAD (or press R) to reload"); break;
    case Step::Collect: out.append("Walk over the orbs to collect them"); break;
    case Step::Exit: out.append("The door is open: walk through it"); break;
    case Step::Perk: out.append(pad ? "Pick a perk: d-pad, then A" : "Pick a perk: tap a card"); break;
    case Step::Count: break;
    }
}

void TutorialPrompts::OnStart() {
    text_.reserve(64); // the longest prompt, composed again each time it comes back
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
    if (engine::Runtime* runtime = engine::Runtime::Current(); runtime && runtime->paused()) {
        // Nothing is taught over the pause menu (the words would show through its panel); after
        // it the prompt comes back as after any change of step.
        if (ObjectiveMessage* m = message.Get()) m->gameObject().SetActive(false);
        shown_ = Step::Count;
        return;
    }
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
    Place(shown, shown_ == Step::Perk);
    ComposeText(text_, shown_, GameOptions::Current().leftHanded, engine::Input::padConnected());
    m->SetText(text_);
    shown.SetActive(true); // it hides itself after its time
    waiting_ = false;
}

void TutorialPrompts::Place(engine::GameObject& prompt, bool underCards) {
    // The perk panel's title and cards fill the top and middle of the screen: its prompt goes to
    // the bottom edge, the others stay where the prefab put them.
    auto* rect = prompt.GetComponent<engine::RectTransform>();
    if (!rect) return;
    if (!placed_) {
        placed_ = true;
        top_ = {rect->anchorMin, rect->anchorMax, rect->offsetMin, rect->offsetMax};
    }
    const float width = 0.5f * (top_[3].x - top_[2].x);
    const std::array<engine::Vec2, 4> bottom = {engine::Vec2(0.5f, 0.0f), engine::Vec2(0.5f, 0.0f),
                                                engine::Vec2(-width, 24.0f), engine::Vec2(width, 70.0f)};
    const std::array<engine::Vec2, 4>& to = underCards ? bottom : top_;
    rect->anchorMin = to[0];
    rect->anchorMax = to[1];
    rect->offsetMin = to[2];
    rect->offsetMax = to[3];
}
