#pragma once
// The question the world map asks first when the game was left in the middle of a level (a suspend
// record on disk): resume that run at the room it was entering, or discard it and choose on the
// map. Its panel is a modal prompt: while it is asked the keys and the pad move the menu focus over
// its two answers only, back neither backs out nor quits, and its cover takes the pointer. A record that
// could not be read was set aside by the start; the map then says so once, on the level error
// panel, and opens as usual.
#include <optional>
#include <string>
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "session/SuspendRecord.h"
#include "ui/Button.h"
#include "ui/Text.h"

class ResumePrompt : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ResumePrompt>& t) {
        t.Field("panel", &ResumePrompt::panel);
        t.Field("message", &ResumePrompt::message);
        t.Field("resumeButton", &ResumePrompt::resumeButton);
        t.Field("discardButton", &ResumePrompt::discardButton);
    }
    std::string_view TypeName() const override { return "ResumePrompt"; }
    bool RunsWhilePaused() const override { return true; }

    engine::Handle<engine::GameObject> panel; // shown only while asking (it covers the map)
    engine::Handle<engine::Text> message;
    engine::Handle<engine::Button> resumeButton, discardButton;

    // What the start found for the map, taken (and cleared) when the first prompt starts: the run
    // to offer, and why a record could not be read (it has been set aside; said once).
    static inline std::optional<SuspendRecord> offered;
    static inline std::string unreadable;

    // The first one made while it lives.
    static ResumePrompt* Instance();

    bool shown() const;
    const std::optional<SuspendRecord>& record() const { return record_; }
    // Plays the run on from the room it was entering, as a press of its level's node would.
    void Resume();
    // Removes the record for good; the map stays.
    void Discard();

    static std::string Question(const SuspendRecord& record);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void Ask(SuspendRecord record);
    void Hide();
    void Focus(engine::Button* button);
    bool bound_ = false;
    std::optional<SuspendRecord> record_;
};
