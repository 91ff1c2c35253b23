/*
 * Turns button presses into a four-character code and a level choice, then starts that level under
 * the code. The state is slots_ (indexes into kAlphabet) and levelNodeId_; the stepping methods
 * change it and call Refresh, which writes it back to the texts. The playable levels are looked up
 * anew on each use, so a stored id is only a wish that ChosenLevel checks against the map. Play
 * validates first and touches nothing outside the panel until both code and level are good.
 */
#include "ui/RunCodeEntry.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "effects/SoundManager.h"
#include "progression/LevelNode.h"
#include "services/Util.h"
#include "session/SinglePlayerGameController.h"
#include "ui/Button.h"
#include "ui/MenusController.h"
#include "ui/Text.h"

// Registers the widget references alone; the dialled slots, the chosen level and bound_ start from
// their defaults.
void RunCodeEntry::Describe(engine::TypeBuilder<RunCodeEntry>& t) {
    t.Field("openButton", &RunCodeEntry::openButton);
    t.Field("panel", &RunCodeEntry::panel);
    t.Field("slotTexts", &RunCodeEntry::slotTexts);
    t.Field("upButtons", &RunCodeEntry::upButtons);
    t.Field("downButtons", &RunCodeEntry::downButtons);
    t.Field("previousLevel", &RunCodeEntry::previousLevel);
    t.Field("nextLevel", &RunCodeEntry::nextLevel);
    t.Field("levelText", &RunCodeEntry::levelText);
    t.Field("messageText", &RunCodeEntry::messageText);
    t.Field("playButton", &RunCodeEntry::playButton);
    t.Field("closeButton", &RunCodeEntry::closeButton);
}

void RunCodeEntry::OnStart() {
    Bind();
    if (engine::GameObject* p = panel.Get()) p->SetActive(false);
}

void RunCodeEntry::Bind() {
    // A second binding would make one press step a character twice.
    if (bound_) return;
    bound_ = true;
    const engine::Handle<RunCodeEntry> self(this);
    // The listener copies `self` and `action`, so it does not depend on this function's locals
    // after Bind returns. A button that is not set is skipped.
    const auto on = [&](const engine::Handle<engine::Button>& button, auto action) {
        if (engine::Button* b = button.Get())
            b->AddListener([self, action] {
                if (RunCodeEntry* entry = self.Get()) action(*entry);
            });
    };
    on(openButton, [](RunCodeEntry& e) { e.Open(); });
    on(closeButton, [](RunCodeEntry& e) { e.Close(); });
    on(playButton, [](RunCodeEntry& e) { e.Play(); });
    on(previousLevel, [](RunCodeEntry& e) { e.StepLevel(-1); });
    on(nextLevel, [](RunCodeEntry& e) { e.StepLevel(1); });
    for (int i = 0; i < kLength; ++i) {
        // `i` is captured by value, so each button keeps its own slot. A list shorter than kLength
        // leaves the remaining slots without that button.
        if (static_cast<size_t>(i) < upButtons.size()) on(upButtons[static_cast<size_t>(i)], [i](RunCodeEntry& e) { e.Step(i, 1); });
        if (static_cast<size_t>(i) < downButtons.size())
            on(downButtons[static_cast<size_t>(i)], [i](RunCodeEntry& e) { e.Step(i, -1); });
    }
}

bool RunCodeEntry::IsOpen() const {
    const engine::GameObject* p = panel.Get();
    return p && p->activeSelf();
}

void RunCodeEntry::Open() {
    if (engine::GameObject* p = panel.Get()) p->SetActive(true);
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayMenuSound(true);
    // Clears the refusal of an earlier try; the dialled code and level are kept from the last
    // time.
    if (engine::Text* m = messageText.Get()) m->SetText("");
    Refresh();
}

void RunCodeEntry::Close() {
    if (engine::GameObject* p = panel.Get()) p->SetActive(false);
}

void RunCodeEntry::Step(int slot, int step) {
    if (slot < 0 || slot >= kLength) return;
    const int n = static_cast<int>(kAlphabet.size());
    int& s = slots_[static_cast<size_t>(slot)];
    // Adding n before the second remainder keeps the index from going negative: from 'A' (0) a
    // step of -1 gives (-1 + 36) % 36 = 35, '9', and from '9' a step of 1 gives 36 % 36 = 0.
    s = s < 0 ? (step > 0 ? 0 : n - 1) : ((s + step) % n + n) % n;
    if (engine::Text* m = messageText.Get()) m->SetText("");
    Refresh();
}

void RunCodeEntry::SetCode(std::string_view code) {
    for (int i = 0; i < kLength; ++i) {
        // Characters past the fourth are ignored and missing ones become blanks. Lower case is not
        // in the alphabet: "Ab7" gives 0, -1, 33, -1.
        const size_t at = static_cast<size_t>(i) < code.size() ? kAlphabet.find(code[static_cast<size_t>(i)]) : std::string_view::npos;
        slots_[static_cast<size_t>(i)] = at == std::string_view::npos ? -1 : static_cast<int>(at);
    }
    Refresh();
}

std::string RunCodeEntry::Code() const {
    std::string code;
    // Blanks keep their place, so the result has kLength characters: 0, -1, 33, -1 gives "A 7 ".
    for (int s : slots_) code += s < 0 ? ' ' : kAlphabet[static_cast<size_t>(s)];
    return code;
}

std::vector<LevelNode*> RunCodeEntry::PlayableLevels() {
    std::vector<LevelNode*> nodes;
    gameObject().runtime().FindObjectsOfType<LevelNode>(nodes, true);
    std::erase_if(nodes, [](const LevelNode* n) { return !n->IsPlayable(); });
    // The order by id is what makes back() the highest level in ChosenLevel and gives StepLevel
    // its sequence.
    std::sort(nodes.begin(), nodes.end(), [](const LevelNode* a, const LevelNode* b) { return a->nodeID() < b->nodeID(); });
    return nodes;
}

LevelNode* RunCodeEntry::ChosenLevel() {
    const std::vector<LevelNode*> nodes = PlayableLevels();
    if (nodes.empty()) return nullptr;
    for (LevelNode* n : nodes)
        if (n->nodeID() == levelNodeId_) return n;
    // Reached for -1 and also for a stored id that is no longer among the playable levels.
    return nodes.back();
}

void RunCodeEntry::StepLevel(int step) {
    const std::vector<LevelNode*> nodes = PlayableLevels();
    if (nodes.empty()) return;
    const LevelNode* current = ChosenLevel();
    const auto at = static_cast<int>(std::find(nodes.begin(), nodes.end(), current) - nodes.begin());
    const int n = static_cast<int>(nodes.size());
    // Wraps at both ends: with three levels, index 2 stepped by 1 gives 0, and 0 stepped by -1
    // gives 2. Storing the id ends the default of following the highest level.
    levelNodeId_ = nodes[static_cast<size_t>(((at + step) % n + n) % n)]->nodeID();
    Refresh();
}

bool RunCodeEntry::Play() {
    const std::string code = Code();
    // An empty string means that the code is acceptable. A bad code is reported ahead of a missing
    // level.
    const std::string problem = Util::SessionNameProblem(code);
    LevelNode* level = ChosenLevel();
    std::string refusal;
    if (!problem.empty()) refusal = fmt::format("Not a run code: {}", problem);
    else if (!level) refusal = "No level can be played yet";
    if (!refusal.empty()) {
        if (engine::Text* m = messageText.Get()) m->SetText(refusal);
        if (SoundManager* sound = SoundManager::Instance()) sound->PlayMenuSound(false);
        return false;
    }
    MenusController* menus = MenusController::Instance();
    if (!menus) return false;
    Close();
    // The session name is set before PlayPressed starts the level. `level` is not null here, since
    // a null one was refused above.
    SinglePlayerGameController::nextSessionName = code;
    menus->PlayPressed(*level);
    return true;
}

void RunCodeEntry::Refresh() {
    for (int i = 0; i < kLength && static_cast<size_t>(i) < slotTexts.size(); ++i)
        if (engine::Text* t = slotTexts[static_cast<size_t>(i)].Get()) {
            const int s = slots_[static_cast<size_t>(i)];
            // One character long, so that shown[0] can be overwritten with the dialled one.
            std::string shown = "_"; // a blank
            if (s >= 0) shown[0] = kAlphabet[static_cast<size_t>(s)];
            t->text = std::move(shown);
        }
    if (engine::Text* t = levelText.Get()) {
        const LevelNode* level = ChosenLevel();
        t->SetText(level ? fmt::format("LEVEL {}", level->nodeID() + 1) : std::string("NO LEVEL YET"));
    }
}
