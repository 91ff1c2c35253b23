#pragma once
// The first-room prompts: until the player has done each once, an objective message teaches it —
// move, aim and fire, reload, and picking a perk when the first choice comes up. A step done is
// stored ("tutorial.<step>" = 1 in the preference store) and never taught again, on this run or
// any later one; a prompt that has hidden itself comes back after kRepeatDelay while its step is
// still to do. The words follow the layout (left-handed sticks trade sides) and a plugged-in pad.
#include <array>
#include <string>
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "math/Types.h"
#include "ui/ObjectiveMessage.h"

class TutorialPrompts : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<TutorialPrompts>& t) { t.Field("message", &TutorialPrompts::message); }
    std::string_view TypeName() const override { return "TutorialPrompts"; }

    enum class Step : uint8_t { Move, Aim, Reload, Perk, Count };
    static constexpr float kRepeatDelay = 2.0f; // game seconds between a prompt hiding and its return

    engine::Handle<ObjectiveMessage> message;

    static std::string StoreKey(Step step); // "tutorial.move", "tutorial.aim", ...
    static bool Done(Step step);
    // The words of a step's prompt for the layout and devices in use.
    static std::string Text(Step step, bool leftHanded, bool pad);
    // The same into `out` (cleared first; no allocation once it has room).
    static void ComposeText(std::string& out, Step step, bool leftHanded, bool pad);
    // The step being taught now, or Count for none.
    Step current() const { return shown_; }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    void MarkDone(Step step);
    void Place(engine::GameObject& prompt, bool underCards);
    bool placed_ = false;
    std::array<engine::Vec2, 4> top_{}; // the prompt's own anchors and offsets (min, max)
    std::array<bool, static_cast<size_t>(Step::Count)> done_{};
    Step shown_ = Step::Count;
    double hiddenAt_ = 0.0; // game time the prompt went out of sight
    bool waiting_ = false;  // out of sight, counting towards its return
    int reloadsAtStart_ = 0;
    size_t perksAtStart_ = 0;
    std::string text_;
};
