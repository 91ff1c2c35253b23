/*
 * Carries the prompt from what the start found to the player's answer. OnStart binds both buttons
 * and then, on the registered instance alone, takes the static `unreadable` and `offered`; an
 * offered record goes to Ask, which fills the panel and keeps the record in record_. Resume and
 * Discard do nothing unless shown() holds, and both end the question through Hide. Resume passes
 * the run on through static fields of the level manager and the game controller, set before
 * PlayPressed is called.
 */
#include "ui/ResumePrompt.h"

#include <vector>

#include <fmt/format.h>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "effects/SoundManager.h"
#include "progression/LevelNode.h"
#include "session/SinglePlayerGameController.h"
#include "session/SinglePlayerLevelManager.h"
#include "ui/LevelErrorPanel.h"
#include "ui/MenusController.h"

namespace {
engine::Handle<ResumePrompt> g_instance;
}

ResumePrompt* ResumePrompt::Instance() { return g_instance.Get(); }

void ResumePrompt::OnCreate() {
    if (!g_instance.Get()) g_instance = engine::Handle<ResumePrompt>(this);
    if (engine::GameObject* p = panel.Get()) p->SetActive(false);
}

void ResumePrompt::OnDestroy() {
    // A second prompt never took the handle, so its end must not clear the first one's
    // registration.
    if (g_instance.Get() == this) g_instance = {};
}

void ResumePrompt::OnStart() {
    // Binding twice would run an answer twice for one press.
    if (bound_) return;
    bound_ = true;
    // The listeners hold a handle instead of `this`, so a press that comes after the prompt is
    // gone finds null and does nothing.
    const engine::Handle<ResumePrompt> self(this);
    if (engine::Button* b = resumeButton.Get())
        b->AddListener([self] {
            if (ResumePrompt* p = self.Get()) p->Resume();
        });
    if (engine::Button* b = discardButton.Get())
        b->AddListener([self] {
            if (ResumePrompt* p = self.Get()) p->Discard();
        });
    // Only the first prompt of the process takes what the start found.
    if (g_instance.Get() != this) return;
    if (!unreadable.empty()) {
        const std::string why = std::move(unreadable);
        unreadable.clear();
        if (LevelErrorPanel* errors = LevelErrorPanel::Instance()) errors->Show(why);
    }
    if (offered) {
        SuspendRecord record = std::move(*offered);
        // Moving from the value leaves the optional engaged; without the reset a later prompt
        // would offer the run again.
        offered.reset();
        Ask(std::move(record));
    }
}

std::string ResumePrompt::Question(const SuspendRecord& r) {
    // Texts do not wrap: the lines are broken here. Rooms are counted from the start room as 1.
    return fmt::format("You left level {} in room {} (run code {}),\nwith {} health and {} {}.\n"
                       "Resume it there, or discard it and choose on the map?",
                       r.nodeId + 1, r.room + 1, r.sessionName, r.health, r.perks.size(),
                       r.perks.size() == 1 ? "perk" : "perks");
}

void ResumePrompt::Ask(SuspendRecord record) {
    // The text is built before the move on the next line empties `record`.
    if (engine::Text* t = message.Get()) t->SetText(Question(record));
    record_ = std::move(record);
    if (engine::GameObject* p = panel.Get()) p->SetActive(true);
    engine::Log::InfoF("Asking whether to resume the suspended run of level {} (session {}, room {})", record_->nodeId,
                       record_->sessionName, record_->room);
}

bool ResumePrompt::shown() const {
    const engine::GameObject* p = panel.Get();
    return record_ && p && p->activeInHierarchy();
}

void ResumePrompt::Hide() {
    Focus(nullptr);
    record_.reset();
    if (engine::GameObject* p = panel.Get()) p->SetActive(false);
}

// Leaves at most one of the two answers focused; null matches neither button and so clears both.
void ResumePrompt::Focus(engine::Button* button) {
    for (engine::Button* b : {resumeButton.Get(), discardButton.Get()})
        if (b) b->focused = b == button;
}

void ResumePrompt::Resume() {
    if (!shown()) return;
    // A copy, because Hide resets record_ while the fields are still needed below.
    const SuspendRecord record = *record_;
    std::vector<LevelNode*> nodes;
    gameObject().runtime().FindObjectsOfType<LevelNode>(nodes, true);
    LevelNode* node = nullptr;
    // Boss nodes are passed over even when their id matches. The search does not stop early, so
    // the last match wins.
    for (LevelNode* n : nodes)
        if (n->nodeID() == record.nodeId && !n->bossNode) node = n;
    MenusController* menus = MenusController::Instance();
    Hide();
    if (!node || !menus) {
        // The record is whole but names a level this map does not have: keep it aside all the same.
        std::string why;
        // An empty path means the record was not moved, and the text then says that it stays where
        // it was.
        const std::filesystem::path aside = SuspendRecord::SetAside(why);
        const std::string text =
            fmt::format("Your last run, of level {}, cannot be resumed: this game has no such level. {}",
                        record.nodeId + 1,
                        aside.empty() ? std::string("It stays where it was.") : fmt::format("It was kept as {}.", aside.string()));
        engine::Log::Warning("suspended run: " + text);
        if (LevelErrorPanel* errors = LevelErrorPanel::Instance()) errors->Show(text);
        return;
    }
    engine::Log::InfoF("Resuming the suspended run of level {} (session {}) from the map", record.nodeId,
                       record.sessionName);
    SinglePlayerLevelManager::resumeFrom = record;
    SinglePlayerGameController::nextSessionName = record.sessionName;
    menus->PlayPressed(*node);
}

void ResumePrompt::Discard() {
    if (!shown()) return;
    engine::Log::InfoF("Dropping the suspended run of level {} (session {}, room {}): discarded on the map",
                       record_->nodeId, record_->sessionName, record_->room);
    SuspendRecord::Remove();
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayMenuSound(false);
    // Hide comes after the log line, which still reads record_.
    Hide();
}
