#pragma once
// The first-room prompts: on the first run of a new save, an objective message teaches what the
// player has not done yet — move, aim and fire, reload (once the magazine runs low), collect (while
// orbs lie in the room), the exit door (once it stands open) and picking a perk when the first
// choice comes up. A step done is stored ("tutorial.<step>" = 1 in the preference store) and never
// taught again; a prompt that has hidden itself comes back after kRepeatDelay while its step is
// still to do and still fits the moment. Teaching belongs to the first kTaughtRooms rooms of the
// first run: leaving them, or the run's end, stores "tutorial.over" and nothing is taught again
// (nor on a save that has progress from before the prompts). No prompt shows in a boss room. The
// words follow the layout (left-handed sticks trade sides) and a plugged-in pad.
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
    bool RunsWhilePaused() const override { return true; } // to hide the prompt under the pause menu

    enum class Step : uint8_t { Move, Aim, Reload, Collect, Exit, Perk, Count };
    static constexpr float kRepeatDelay = 2.0f; // game seconds between a prompt hiding and its return
    static constexpr int kTaughtRooms = 3;      // the start room and the first two rooms after it
    static constexpr const char* kOverKey = "tutorial.over";

    engine::Handle<ObjectiveMessage> message;

    static std::string StoreKey(Step step); // "tutorial.move", "tutorial.aim", ...
    static bool IsDone(Step step);
    // The words of a step's prompt for the layout and devices in use.
    static std::string Text(Step step, bool leftHanded, bool pad);
    // The same into `out` (cleared first; no allocation once it has room).
    static void ComposeText(std::string& out, Step step, bool leftHanded, bool pad);
    // The step being taught now, or Count for none.
    Step current() const { return shown_; }
    // Whether this run still teaches (false once the first rooms of the first run are behind).
    bool teaching() const { return !over_; }

    // What the game shows at the moment, as far as the prompts care.
    struct Moment {
        int room = 0;             // rooms passed in this run (0: the start room)
        bool ending = false;      // the level is ending (won, lost or left)
        bool bossRoom = false;
        bool perkPanel = false;   // the perk choice is up
        bool orbsResting = false; // experience orbs lie in the room, not yet on their way
        bool magazineLow = false; // half the magazine or less, not reloading
        bool exitOpen = false;    // the room's exit door stands open
    };
    using Done = std::array<bool, static_cast<size_t>(Step::Count)>;
    // The step to teach at `m` given what is done (Count: none): the perk choice while it is up,
    // else the first of move, aim, collect, reload and exit still to do that fits the moment;
    // nothing in a boss room, whose bar and name take the top of the screen.
    static Step Want(const Moment& m, const Done& done);
    // Where the moment comes from: the running game, or a test's stand-in.
    static inline Moment (*readMoment)() = nullptr;
    static Moment GameMoment();

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    void MarkDone(Step step);
    void Finish();
    void Place(engine::GameObject& prompt, bool underCards);
    bool placed_ = false;
    std::array<engine::Vec2, 4> top_{}; // the prompt's own anchors and offsets (min, max)
    Done done_{};
    Step shown_ = Step::Count;
    double hiddenAt_ = 0.0; // game time the prompt went out of sight
    bool waiting_ = false;  // out of sight, counting towards its return
    bool over_ = false;
    int reloadsAtStart_ = 0;
    int touchesAtStart_ = 0;
    int roomAtStart_ = 0;
    size_t perksAtStart_ = 0;
    std::string text_;
};
