#include "ui/TutorialPrompts.h"

#include "core/GameObject.h"
#include "ui/RectTransform.h"
#include "core/Time.h"
#include "input/Input.h"
#include "player/InputManager.h"
#include "progression/PerkManager.h"
#include "progression/PerkSelectionUI.h"
#include "services/GameOptions.h"
#include "store/PreferenceStore.h"

namespace {
constexpr std::array<std::string_view, 4> kNames{"move", "aim", "reload", "perk"};
size_t Index(TutorialPrompts::Step step) { return static_cast<size_t>(step); }
} // namespace

std::string TutorialPrompts::StoreKey(Step step) { return "tutorial." + std::string(kNames[Index(step)]); }

bool TutorialPrompts::Done(Step step) { return engine::PreferenceStore::Current().GetInt(StoreKey(step), 0) != 0; }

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
    case Step::Perk: out.append(pad ? "Pick a perk: d-pad, then A" : "Pick a perk: tap a card"); break;
    case Step::Count: break;
    }
}

void TutorialPrompts::OnStart() {
    text_.reserve(64); // the longest prompt, composed again each time it comes back
    for (size_t i = 0; i < done_.size(); ++i) done_[i] = Done(static_cast<Step>(i));
    reloadsAtStart_ = InputManager::reloadPresses;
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

void TutorialPrompts::OnFrame() {
    // What the player has done this frame.
    if (InputManager::MoveInput() != engine::Vec2(0.0f)) MarkDone(Step::Move);
    if (InputManager::HoldingAttackStrict()) MarkDone(Step::Aim);
    if (InputManager::reloadPresses != reloadsAtStart_) MarkDone(Step::Reload);
    const PerkManager* pm = PerkManager::Instance();
    if (pm && pm->chosenInOrder.size() != perksAtStart_) MarkDone(Step::Perk);

    // What to teach: the perk choice while it is up, else the first step still to do.
    Step want = Step::Count;
    const PerkSelectionUI* perks = PerkSelectionUI::Instance();
    if (perks && perks->IsShown()) {
        if (!done_[Index(Step::Perk)]) want = Step::Perk;
    } else {
        for (Step s : {Step::Move, Step::Aim, Step::Reload})
            if (!done_[Index(s)]) {
                want = s;
                break;
            }
    }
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
