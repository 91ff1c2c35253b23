#pragma once
// The analytics answer in the options menu: a switch (two controls in one place, as the sound switch:
// the one shown while sending is on turns it off, and the other way round) and a list of what would
// be sent, the same text the first-start question shows. A change takes effect at once and is saved:
// turning it off empties the queue.
//
// "Not asked" shows as off: nothing is sent until the player says yes, here or on the question.
#include <cstdint>
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "ui/Button.h"
#include "ui/Text.h"

namespace engine {
class GameObject;
}

class AnalyticsSwitch : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<AnalyticsSwitch>& t) {
        t.Field("onButton", &AnalyticsSwitch::onButton);
        t.Field("offButton", &AnalyticsSwitch::offButton);
        t.Field("listButton", &AnalyticsSwitch::listButton);
        t.Field("listPanel", &AnalyticsSwitch::listPanel);
        t.Field("listText", &AnalyticsSwitch::listText);
        t.Field("answerText", &AnalyticsSwitch::answerText);
        t.Field("closeListButton", &AnalyticsSwitch::closeListButton);
    }
    std::string_view TypeName() const override { return "AnalyticsSwitch"; }
    // The options menu also opens over the paused level.
    bool RunsWhilePaused() const override { return true; }

    engine::Handle<engine::Button> onButton;  // shown while sending is on; a press turns it off
    engine::Handle<engine::Button> offButton; // shown while it is off (or not asked); a press turns it on
    engine::Handle<engine::Button> listButton;      // shows the list panel
    engine::Handle<engine::GameObject> listPanel;   // what would be sent; hidden until asked for
    engine::Handle<engine::Text> listText;          // the list itself
    engine::Handle<engine::Text> answerText;        // the answer standing now
    engine::Handle<engine::Button> closeListButton; // hides the list panel

    // Records the answer (yes or no), saves the store and brings the controls and list up to date.
    void SetSending(bool on);
    void ShowList(bool show);
    // Shows the control for the answer standing now and refreshes the list.
    void UpdateUI();

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    bool bound_ = false;
    uint32_t shownRevision_ = 0; // the answer's revision the controls show
};
