// A touch script drives the touch list the game reads: fingers land, hold, move and lift at the
// game times the script gives, in pixels of the screen with (0, 0) bottom left; a malformed script
// is refused with the entry and the reason.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/Input.h"
#include "input/InputState.h"
#include "input/InputSystem.h"
#include "input/ScriptedInputSource.h"
#include "input/TouchScript.h"
#include "input/TouchScriptPlayer.h"
#include "support/HeadlessWorld.h"

using namespace engine;

namespace {

// One script that must be refused, with the message it must give.
struct BadScript {
    const char* json;
    const char* error; // the whole line after "s.json: "
};

TEST(TouchScript, MalformedScriptsAreRefusedWithTheEntryAndTheReason) {
    // The messages are compared whole, so a change of wording, path or range in the parser has to
    // be made here too. An entry is named by its index from 0, and where the order of entries
    // matters the later one is blamed: times 1 then 0.5 give an error at touches[1]. A finger has
    // to begin before it moves or ends, and must end or be cancelled before it begins again. An
    // empty object fails for lack of touches, while scripts with keys or a pad are judged on those
    // parts alone.
    const BadScript cases[] = {
        {R"(not json)", "malformed JSON at line 1 column 2: syntax error while parsing value - invalid literal; last read: 'no'"},
        {R"([])", "(top level): expected an object with \"touches\""},
        {R"({})", "touches: missing"},
        {R"({"touches": [], "speed": 2})", "speed: unknown key"},
        {R"({"touches": {}})", "touches: expected an array"},
        {R"({"touches": [3]})", "touches[0]: expected an object"},
        {R"({"touches": [{"finger": 0, "phase": "began", "x": 0, "y": 0}]})", "touches[0].t: missing"},
        {R"({"touches": [{"t": -1, "finger": 0, "phase": "began", "x": 0, "y": 0}]})",
         "touches[0].t: -1 is outside [0, 10000000]"},
        {R"({"touches": [{"t": 0, "finger": 1.5, "phase": "began", "x": 0, "y": 0}]})",
         "touches[0].finger: expected a whole number in [0, 999999]"},
        {R"({"touches": [{"t": 0, "finger": -1, "phase": "began", "x": 0, "y": 0}]})",
         "touches[0].finger: expected a whole number in [0, 999999]"},
        {R"({"touches": [{"t": 0, "finger": 0, "phase": "down", "x": 0, "y": 0}]})",
         "touches[0].phase: unknown phase \"down\" (began, moved, stationary, ended, cancelled)"},
        {R"({"touches": [{"t": 0, "finger": 0, "phase": "began", "x": 1.5, "y": 0}]})",
         "touches[0].x: 1.5 is outside [0, 1]"},
        {R"({"touches": [{"t": 0, "finger": 0, "phase": "began", "x": 0, "y": "top"}]})",
         "touches[0].y: expected a number"},
        {R"({"touches": [{"t": 0, "finger": 0, "phase": "began", "x": 0, "y": 0, "pressure": 1}]})",
         "touches[0].pressure: unknown key"},
        {R"({"touches": [{"t": 1, "finger": 0, "phase": "began", "x": 0, "y": 0},
                         {"t": 0.5, "finger": 0, "phase": "ended", "x": 0, "y": 0}]})",
         "touches[1].t: 0.5 is earlier than the entry before (1)"},
        {R"({"touches": [{"t": 0, "finger": 2, "phase": "moved", "x": 0, "y": 0}]})",
         "touches[0].phase: finger 2 is not down here"},
        {R"({"touches": [{"t": 0, "finger": 2, "phase": "began", "x": 0, "y": 0},
                         {"t": 1, "finger": 2, "phase": "began", "x": 0, "y": 0}]})",
         "touches[1].phase: finger 2 begins again without having ended"},
        {R"({"touches": [{"t": 0, "finger": 2, "phase": "began", "x": 0, "y": 0},
                         {"t": 1, "finger": 2, "phase": "cancelled", "x": 0, "y": 0},
                         {"t": 2, "finger": 2, "phase": "ended", "x": 0, "y": 0}]})",
         "touches[2].phase: finger 2 is not down here"},
        {R"({"keys": {}})", "keys: expected an array"},
        {R"({"keys": [{"t": 1, "key": "F1"}]})",
         "keys[0].key: unknown key \"F1\" (W, A, S, D, Up, Down, Left, Right, R, Escape, Space, Return, Tab)"},
        {R"({"keys": [{"t": 1, "key": "R"}, {"t": 0.5, "key": "R"}]})",
         "keys[1].t: 0.5 is earlier than the entry before (1)"},
        {R"({"keys": [{"t": 1, "key": "R", "held": true}]})", "keys[0].held: unknown key"},
    };
    // Pad entries depend on the ones before them: buttons and axes are accepted while the pad is
    // plugged in, and a second entry with the same time may rely on the first, as the cases with
    // two entries at t = 0 do. The allowed range depends on the axis: -0.5 is refused for a
    // trigger but played for a stick further down.
    const BadScript padCases[] = {
        {R"({"pad": {}})", "pad: expected an array"},
        {R"({"pad": [{"t": 0, "button": "south", "down": true}]})", "pad[0]: the pad is not plugged in here"},
        {R"({"pad": [{"t": 0, "connected": true, "axis": "leftX", "value": 0}]})",
         "pad[0]: expected exactly one of \"connected\", \"button\" or \"axis\""},
        {R"({"pad": [{"t": 0, "connected": true}, {"t": 0, "button": "a", "down": true}]})",
         "pad[1].button: unknown button \"a\" (south, east, west, north, back, start, leftShoulder, "
         "rightShoulder, dpadUp, dpadDown, dpadLeft, dpadRight)"},
        {R"({"pad": [{"t": 0, "connected": true}, {"t": 0, "button": "south", "down": 1}]})",
         "pad[1].down: expected true or false"},
        {R"({"pad": [{"t": 0, "connected": true}, {"t": 0, "axis": "rightTrigger", "value": -0.5}]})",
         "pad[1].value: -0.5 is outside [0, 1]"},
        {R"({"pad": [{"t": 0, "connected": true}, {"t": 0, "axis": "leftX", "value": 0.5, "down": true}]})",
         "pad[1].down: unknown key"},
        {R"({"pad": [{"t": 1, "connected": true}, {"t": 0.5, "connected": false}]})",
         "pad[1].t: 0.5 is earlier than the entry before (1)"},
        {R"({"pad": [{"t": 0, "connected": true}, {"t": 1, "connected": false}, {"t": 2, "axis": "leftY", "value": 1}]})",
         "pad[2]: the pad is not plugged in here"},
    };
    for (const BadScript& c : padCases) {
        // Fresh for each case, so neither a script nor a message left by the case before can
        // satisfy the checks.
        TouchScript script;
        std::string error;
        EXPECT_FALSE(TouchScript::Parse(c.json, "s.json", script, error)) << c.json;
        EXPECT_EQ(error, std::string("s.json: ") + c.error) << c.json;
    }
    for (const BadScript& c : cases) {
        TouchScript script;
        std::string error;
        EXPECT_FALSE(TouchScript::Parse(c.json, "s.json", script, error)) << c.json;
        EXPECT_EQ(error, std::string("s.json: ") + c.error) << c.json;
        // A refused script leaves nothing behind, even where its first entries were valid, so half
        // a script cannot be played by mistake.
        EXPECT_TRUE(script.empty());
    }
    std::string error;
    TouchScript script;
    // A file that cannot be found is reported by its path in the same "name: reason" form as a
    // parse error.
    EXPECT_FALSE(TouchScript::LoadFile("/nonexistent/touches.json", script, error));
    EXPECT_EQ(error, "/nonexistent/touches.json: no such file");
}

// Plays a script through the same path as live input: the player drives a scripted source, the
// InputSystem polls it, and the tests read Input after each step. Play has to be called before the
// first Frame or Step, because script times are measured against the world's clock.
class TouchScriptPlayback : public ::testing::Test {
protected:
    void Play(const char* json) {
        TouchScript script;
        std::string error;
        // A failed parse leaves just this helper, with player and input still null.
        ASSERT_TRUE(TouchScript::Parse(json, "s.json", script, error)) << error;
        player = std::make_unique<TouchScriptPlayer>(std::move(script));
        auto source = std::make_unique<ScriptedInputSource>();
        // Attached while the source is still held here; the next line gives it away to the
        // InputSystem.
        player->Attach(*source);
        input = std::make_unique<InputSystem>(std::move(source));
        // Script positions are fractions of the screen, and this size turns them into round
        // pixels: (0.2, 0.1) becomes (200, 50).
        input->state().SetScreenSize(Vec2(1000, 500));
        world.runtime().AddSystem(input.get());
    }
    ~TouchScriptPlayback() override {
        // Null if Play was not called or its script was refused. Otherwise the system must leave
        // the runtime before input is destroyed, which happens ahead of world.
        if (input) world.runtime().RemoveSystem(input.get());
    }

    // The touch list after the next frame, as "finger phase x y" lines.
    std::vector<std::string> Frame() {
        world.Step();
        std::vector<std::string> out;
        // Indexed by the numeric value of the phase, so the order must match TouchPhase; a
        // reordered enum would mislabel the lines.
        static const char* const kPhase[] = {"began", "moved", "stationary", "ended", "cancelled"};
        // The int casts drop any fraction, so the scripts here use positions that fall on whole
        // pixels.
        for (const Touch& t : Input::touches())
            out.push_back(std::to_string(t.fingerId) + " " + kPhase[static_cast<int>(t.phase)] + " " +
                          std::to_string(int(t.position.x)) + " " + std::to_string(int(t.position.y)));
        return out;
    }

    testing_support::HeadlessWorld world{0.1f}; // frames at t = 0.1, 0.2, ...
    // Declared before input, so it is destroyed after the InputSystem and the source it is
    // attached to.
    std::unique_ptr<TouchScriptPlayer> player;
    std::unique_ptr<InputSystem> input;
};

using Lines = std::vector<std::string>;

TEST_F(TouchScriptPlayback, FingersFollowTheScriptInGameTimeAndHoldBetweenEvents) {
    // An event takes effect on the first frame whose time has reached it: 0.15 and 0.2 both show
    // at t = 0.2. The place given with the stationary entry differs on purpose from where finger 0
    // is, to show that it is ignored.
    Play(R"({"touches": [
        {"t": 0.15, "finger": 0, "phase": "began", "x": 0.2, "y": 0.1},
        {"t": 0.2, "finger": 7, "phase": "began", "x": 1, "y": 1},
        {"t": 0.4, "finger": 0, "phase": "moved", "x": 0.3, "y": 0.5},
        {"t": 0.5, "finger": 0, "phase": "stationary", "x": 0.9, "y": 0.9},
        {"t": 0.6, "finger": 0, "phase": "ended", "x": 0.3, "y": 0.5},
        {"t": 0.6, "finger": 7, "phase": "cancelled", "x": 1, "y": 1}]})");
    EXPECT_EQ(Frame(), Lines{}) << "t = 0.1: nothing is due yet";
    EXPECT_EQ(Frame(), (Lines{"0 began 200 50", "7 began 1000 500"}));
    EXPECT_EQ(Frame(), (Lines{"0 stationary 200 50", "7 stationary 1000 500"})) << "held between events";
    // Finger 7 has no entry between 0.2 and 0.6, yet it stays in the list as stationary next to
    // the moving one.
    EXPECT_EQ(Frame(), (Lines{"0 moved 300 250", "7 stationary 1000 500"}));
    EXPECT_EQ(Frame(), (Lines{"0 stationary 300 250", "7 stationary 1000 500"}))
        << "stationary keeps the place";
    // Ended and cancelled fingers are listed for this one frame and gone on the next.
    EXPECT_EQ(Frame(), (Lines{"0 ended 300 250", "7 cancelled 1000 500"}));
    EXPECT_EQ(Frame(), Lines{});
    EXPECT_TRUE(player->finished());
}

TEST_F(TouchScriptPlayback, KeyPressesArePressedAndReleasedOnTheirFrame) {
    // A key entry has no release of its own: it stands for a press and a release together, so the
    // same key can be given again without anything between.
    Play(R"({"keys": [{"t": 0.15, "key": "Escape"}, {"t": 0.15, "key": "R"}, {"t": 0.3, "key": "Escape"}]})");
    std::vector<std::string> seen;
    for (int frame = 0; frame < 4; ++frame) {
        world.Step();
        std::string keys;
        if (Input::GetKeyDown(KeyCode::Escape)) keys += "Escape ";
        if (Input::GetKeyDown(KeyCode::R)) keys += "R ";
        // Adds "held" if a key is still down after the frame's events, which the expected lines
        // rule out.
        if (Input::GetKey(KeyCode::Escape) || Input::GetKey(KeyCode::R)) keys += "held";
        seen.push_back(keys);
    }
    // Frame 2 at t = 0.2 takes both entries of 0.15, frame 3 takes the second Escape at 0.3, and
    // frames 1 and 4 have nothing due.
    EXPECT_EQ(seen, (Lines{"", "Escape R ", "Escape ", ""}));
    EXPECT_TRUE(player->finished());
}

TEST_F(TouchScriptPlayback, ATapWithinOneFrameStillBeginsAndEnds) {
    // Both times lie before the first frame at t = 0.1, so the two events arrive in one poll.
    Play(R"({"touches": [
        {"t": 0.01, "finger": 3, "phase": "began", "x": 0.5, "y": 0.5},
        {"t": 0.02, "finger": 3, "phase": "ended", "x": 0.5, "y": 0.5}]})");
    EXPECT_EQ(Frame(), Lines{"3 began 500 250"});
    // The lift is put off to the second frame, so the landing is not lost.
    EXPECT_EQ(Frame(), Lines{"3 ended 500 250"});
    EXPECT_EQ(Frame(), Lines{});
}

// The pad's part of a script: plugged in, buttons pressed and released on the frames their times
// fall in, axes held between events; unplugging lets go of everything.
TEST_F(TouchScriptPlayback, APadFollowsItsScriptAndUnpluggingReleasesIt) {
    Play(R"({"pad": [
        {"t": 0.15, "connected": true},
        {"t": 0.15, "button": "south", "down": true},
        {"t": 0.25, "axis": "leftX", "value": 0.75},
        {"t": 0.25, "axis": "leftY", "value": -0.5},
        {"t": 0.35, "button": "south", "down": false},
        {"t": 0.45, "connected": false}]})");
    world.Step();
    EXPECT_FALSE(Input::padConnected());
    world.Step(); // t = 0.2
    EXPECT_TRUE(Input::padConnected());
    // True for the one frame in which the pad was plugged in; the next step checks that it has
    // dropped again.
    EXPECT_TRUE(Input::padConnectionChanged());
    // Plugging in and pressing share the time 0.15 and are applied in script order, so the press
    // finds a connected pad.
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::South));
    world.Step(); // t = 0.3
    EXPECT_FALSE(Input::padConnectionChanged());
    EXPECT_TRUE(Input::GetPadButton(PadButton::South));
    EXPECT_FALSE(Input::GetPadButtonDown(PadButton::South));
    // Both axis entries of 0.25 fall to this frame, and the button pressed earlier is still held
    // without being newly down.
    EXPECT_FLOAT_EQ(Input::GetPadAxis(PadAxis::LeftX), 0.75f);
    EXPECT_FLOAT_EQ(Input::GetPadAxis(PadAxis::LeftY), -0.5f);
    world.Step(); // t = 0.4
    // The release at 0.35 shows at t = 0.4 and touches the button alone.
    EXPECT_FALSE(Input::GetPadButton(PadButton::South));
    EXPECT_FLOAT_EQ(Input::GetPadAxis(PadAxis::LeftX), 0.75f) << "held between events";
    world.Step(); // t = 0.5
    EXPECT_FALSE(Input::padConnected());
    EXPECT_TRUE(Input::padConnectionChanged());
    // The script never moves the stick back; unplugging at 0.45 is what resets it.
    EXPECT_EQ(Input::GetPadAxis(PadAxis::LeftX), 0.0f);
    EXPECT_TRUE(player->finished());
}

// Works on InputState directly, without a world or a source, so the calls take effect at once and
// no step is needed.
TEST(PadState, UnpluggingLetsGoOfHeldButtonsAndAxesAreClampedToTheirRanges) {
    InputState state;
    state.SetPadConnected(true);
    state.SetPadButton(PadButton::RightShoulder, true);
    state.SetPadAxis(PadAxis::RightX, 3.0f);
    state.SetPadAxis(PadAxis::LeftTrigger, -1.0f);
    // Sticks are cut to 1 at the top, so 3 becomes 1; a trigger has no negative side, so -1
    // becomes 0.
    EXPECT_EQ(state.GetPadAxis(PadAxis::RightX), 1.0f);
    EXPECT_EQ(state.GetPadAxis(PadAxis::LeftTrigger), 0.0f);
    // Starts a new frame, so that the button counts as held from before when the pad goes away.
    state.BeginFrame();
    state.SetPadConnected(false);
    EXPECT_FALSE(state.GetPadButton(PadButton::RightShoulder));
    // Unplugging also reports the release, so code that waits for the button to come up is not
    // left hanging.
    EXPECT_TRUE(state.GetPadButtonUp(PadButton::RightShoulder));
    EXPECT_EQ(state.GetPadAxis(PadAxis::RightX), 0.0f);
}

} // namespace
