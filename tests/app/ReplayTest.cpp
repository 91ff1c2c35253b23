// Recording and replay of the input a run reads: a recording played back makes the input state read
// exactly as it did (touch list, keys, buttons, pointer); recordings survive the file; malformed
// files and other versions are refused with a message that says where and why.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InputRecorder.h"
#include "InputRecording.h"
#include "ReplayInputSource.h"
#include "input/InputSystem.h"
#include "input/ScriptedInputSource.h"

namespace {

using engine::KeyCode;
using engine::ScriptedInputSource;
using engine::Vec2;

// Frame-by-frame device events: press-and-release inside one frame, a finger that lifts and lands
// again at once, two fingers, keys held over frames, the mouse, a cancelled finger, a game
// controller plugged in, pressed, pushed and unplugged.
const std::vector<std::function<void(ScriptedInputSource&)>> kScript = {
    [](ScriptedInputSource& s) {
        s.FingerDown(1, {100, 200});
    },
    [](ScriptedInputSource& s) {
        s.FingerMove(1, {120, 210.5f});
        // Finger 2 lands while finger 1 is still down, and stays down until it is cancelled four
        // steps later, so the recording has to keep two fingers apart by their ids over several
        // frames.
        s.FingerDown(2, {900, 300});
        s.KeyDown(KeyCode::W);
    },
    [](ScriptedInputSource& s) {
        // Both events arrive before the same poll, so the key is already up again when the frame
        // is captured. A recording that kept only which keys are held would lose this press.
        s.KeyDown(KeyCode::R);
        s.KeyUp(KeyCode::R);
        s.MouseMove({640.25f, 360});
        s.MouseButtonDown(0);
    },
    [](ScriptedInputSource& s) {
        s.FingerUp(1, {121, 211});
        // The same id as the finger lifted just above, at a different place: the end of one touch
        // and the start of the next fall into one poll and must not be read as a single drag.
        s.FingerDown(1, {50, 60});
        s.MouseButtonUp(0);
    },
    [](ScriptedInputSource&) {},
    [](ScriptedInputSource& s) {
        s.FingerCancel(2);
        s.KeyUp(KeyCode::W);
        s.KeyDown(KeyCode::Escape);
    },
    [](ScriptedInputSource& s) {
        s.FingerUp(1, {50, 60});
    },
    [](ScriptedInputSource& s) {
        s.KeyUp(KeyCode::Escape);
        s.PadConnected(true);
        s.PadButtonDown(engine::PadButton::South);
        s.PadAxisTo(engine::PadAxis::LeftX, 0.5f);
    },
    [](ScriptedInputSource& s) {
        s.PadButtonUp(engine::PadButton::South);
        s.PadAxisTo(engine::PadAxis::RightTrigger, 1.0f);
        // LeftX was left at 0.5 and the trigger has just gone to 1.0 when the controller is
        // unplugged. Whatever the state then reads for a controller that is gone, the replay has
        // to read too.
        s.PadConnected(false);
    },
};

// Runs `frames` polls of an input system over `source`, recording what the state read each frame.
InputRecording RecordPolls(std::unique_ptr<engine::InputSource> source, size_t frames, bool desktopControls) {
    // The input system takes over the source, so scripted and replayed runs pass through the same
    // polling code and differ only in where their events come from.
    engine::InputSystem input(std::move(source));
    input.desktopControls().enabled = desktopControls;
    // The recorder is tied to this system's state once, before the first poll, which is why
    // Capture needs no argument.
    InputRecorder recorder(input.state());
    for (size_t i = 0; i < frames; ++i) {
        input.Poll();
        // Capture must follow each Poll: taken before it, every entry would show the frame before,
        // and a second Capture for one poll would count a frame that never ran.
        recorder.Capture();
    }
    // Returned by value, because the recorder and the input system end with this function.
    return recorder.recording();
}

// Plays kScript one step per poll with the desktop controls off, so the W in the script stays a
// key and does not also become a finger.
InputRecording RecordScript() {
    auto scripted = std::make_unique<ScriptedInputSource>();
    scripted->SetFrameCallback([](ScriptedInputSource& s, uint64_t poll) {
        // The run is two polls longer than the script: with nine steps, polls 9 and 10 find no
        // step and send nothing. Without the size check they would read past the end of the
        // vector.
        if (poll < kScript.size()) kScript[poll](s);
    });
    return RecordPolls(std::move(scripted), kScript.size() + 2, false);
}

// Records the script, feeds that recording to a second input system, records that one as well and
// compares the two. The comparison therefore covers what the game would read, not just the stored
// data.
TEST(InputReplay, ReplayReadsExactlyAsTheRecordedRun) {
    const InputRecording recorded = RecordScript();
    ASSERT_EQ(recorded.frameCount, kScript.size() + 2);
    // Frames 1 and 3 carry both fingers; the quiet frames at the end are left out.
    ASSERT_GE(recorded.frames.size(), 8u);
    // The index is a position in the stored list, not a frame number, since quiet frames can be
    // left out. The two agree here because frames 0 and 1 both carry touches.
    EXPECT_EQ(recorded.frames[1].touches.size(), 2u);

    // Desktop controls are off for the replay, so the replayed state must come from the recording alone.
    const InputRecording replayed =
        RecordPolls(std::make_unique<ReplayInputSource>(recorded), recorded.frameCount, false);
    EXPECT_TRUE(replayed.SameInputs(recorded));
}

TEST(InputReplay, DesktopFingersAreRecordedOnceAndReplayedOnce) {
    // With the desktop controls on, WASD becomes a finger in the recorded list; replaying with the
    // controls off must not add a second one.
    auto scripted = std::make_unique<ScriptedInputSource>();
    // D is held over polls 0 to 3 and let go at poll 4. With seven polls the run also covers the
    // finger's lift and the quiet frames after it.
    scripted->SetFrameCallback([](ScriptedInputSource& s, uint64_t poll) {
        if (poll == 0) s.KeyDown(KeyCode::D);
        if (poll == 4) s.KeyUp(KeyCode::D);
    });
    const InputRecording recorded = RecordPolls(std::move(scripted), 7, true);
    ASSERT_FALSE(recorded.frames.empty());
    ASSERT_FALSE(recorded.frames[1].touches.empty());
    const InputRecording replayed =
        RecordPolls(std::make_unique<ReplayInputSource>(recorded), recorded.frameCount, false);
    EXPECT_TRUE(replayed.SameInputs(recorded));
}

TEST(InputReplay, RecordingSurvivesTheFile) {
    InputRecording recorded = RecordScript();
    recorded.sessionName = "AB2C";
    recorded.level = 3;
    // One thirtieth has no exact decimal form, and the loaded value is compared with plain
    // equality below, so the file must hold enough digits to give back the very same float.
    recorded.frameTime = 1.0f / 30;
    recorded.screen = Vec2(1920, 1080);
    // Hashes must be 16 lower-case hex digits, otherwise Parse refuses them, as the table in the
    // next test shows.
    recorded.checkpoints = {"0123456789abcdef", "fedcba9876543210"};
    recorded.stateHash = "00000000000000ff";
    std::string why;
    ASSERT_TRUE(recorded.options.Set("autoFire", "true", why));
    ASSERT_TRUE(recorded.options.Set("stickSize", "large", why));
    ASSERT_TRUE(recorded.options.Set("assist", "40", why));
    // GRUNT stands on both sides of TURRET on purpose. Counts merged by kind would load as three
    // GRUNT and one TURRET, and the comparison of the arenas would fail.
    recorded.arena = {E_ENEMY_TYPE::GRUNT, E_ENEMY_TYPE::GRUNT, E_ENEMY_TYPE::TURRET, E_ENEMY_TYPE::GRUNT};
    // The process id in the name keeps test processes that run at the same time from writing to
    // each other's file.
    const std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / ("replay_roundtrip-" + std::to_string(getpid()) + ".json");
    std::string error;
    ASSERT_TRUE(recorded.SaveFile(path, error)) << error;
    InputRecording loaded;
    ASSERT_TRUE(InputRecording::LoadFile(path, loaded, error)) << error;
    EXPECT_TRUE(loaded.SameInputs(recorded));
    EXPECT_EQ(loaded.sessionName, "AB2C");
    EXPECT_EQ(loaded.level, 3);
    EXPECT_EQ(loaded.frameTime, 1.0f / 30);
    EXPECT_EQ(loaded.screen, Vec2(1920, 1080));
    // The test never sets this field, so it checks that the default interval goes through the file
    // unchanged.
    EXPECT_EQ(loaded.checkpointEvery, InputRecording::kCheckpointEvery);
    EXPECT_EQ(loaded.checkpoints, recorded.checkpoints);
    EXPECT_EQ(loaded.stateHash, "00000000000000ff");
    EXPECT_EQ(loaded.options, recorded.options) << "the options in force travel with the inputs";
    EXPECT_EQ(loaded.arena, recorded.arena) << "an arena run replays as the same arena, in order";
    // A recording from before options were written plays with the defaults.
    InputRecording old;
    ASSERT_TRUE(InputRecording::Parse(R"({"format": "breachline-input", "version": 1, "sessionName": "AB2C",
        "level": 0, "frameTime": 0.02, "screen": [1280, 720], "frameCount": 1, "frames": []})",
                                      "old.json", old, error))
        << error;
    EXPECT_EQ(old.options, GameOptions{});
    EXPECT_TRUE(old.arena.empty()) << "and plays the whole level";
    // Saving must leave no temporary file beside the recording.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
    std::filesystem::remove(path);
}

// Each case gives Parse one text with a single fault and checks the message. Many start from a
// header that is valid by itself, so the fault under test is the one reported.
TEST(InputReplay, MalformedRecordingsAreRefusedWithTheirPlace) {
    // No braces and no frames, so that a case can leave the frames out or add its own. The
    // frameCount of 4 allows frames 0 to 3, which makes "f": 4 the first number outside.
    const std::string head = R"("format": "breachline-input", "version": 1, "sessionName": "AB2C", "level": 0,
        "frameTime": 0.02, "screen": [1280, 720], "frameCount": 4)";
    const auto with = [&](const std::string& frames) { return "{" + head + ", \"frames\": " + frames + "}"; };
    // Replaces the first match in a copy of the text. It also serves to add keys, by replacing the
    // level with itself plus the new key. The searched text must occur, or replace throws
    // std::out_of_range.
    const auto sub = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        std::string text;
        std::string expected; // part of the message
    };
    // Some cases show rules that are easy to miss. A frame may not be skipped while a finger is
    // down: began in frame 0 followed by frame 2 reports "frames 1 to 1 are missing". A finger
    // also has to end before it may drop out of the list. Level -2 is refused for its range, while
    // level -1 is refused here for being combined with an arena.
    const std::vector<Case> cases = {
        {"{\"format\": \"breachline-input\", \"version\": ", "malformed JSON at line 1"},
        {"[1, 2]", "(top level)"},
        {R"({"format": "touches", "version": 1})", "not an input recording"},
        {R"({"format": "breachline-input", "version": 2, "frames": []})", "version 2 is not supported"},
        {R"({"format": "breachline-input", "version": "1"})", "version: expected a whole number"},
        {"{" + head + "}", "frames: missing"},
        {sub(with("[]"), "\"level\": 0", "\"level\": -2"), "level: -2 is outside"},
        {sub(with("[]"), "0.02", "0"), "frameTime: 0 is outside"},
        {with("[{\"f\": 4}]"), "frames[0].f: 4 is outside"},
        {with("[{\"f\": 1}, {\"f\": 1}]"), "frames[1].f: frame 1 does not come after frame 1"},
        {with("[{\"f\": 0, \"touches\": [[1, \"moved\", 1, 2]]}]"),
         "frames[0].touches[0]: finger 1 is not down here"},
        {with("[{\"f\": 0, \"touches\": [[1, \"began\", 1, 2]]}, {\"f\": 1, \"touches\": [[1, \"began\", 1, "
              "2]]}]"),
         "frames[1].touches[0]: finger 1 is already down"},
        {with("[{\"f\": 0, \"touches\": [[1, \"began\", 1, 2]]}, {\"f\": 2}]"), "frames 1 to 1 are missing"},
        {with("[{\"f\": 0, \"touches\": [[1, \"began\", 1, 2]]}, {\"f\": 1}]"),
         "finger 1 vanished without ending"},
        {with("[{\"f\": 0, \"touches\": [[1, \"flick\", 1, 2]]}]"), "frames[0].touches[0][1]: unknown phase"},
        {with("[{\"f\": 0, \"touches\": [[1, \"began\", 1]]}]"), "expected [finger, phase, x, y]"},
        {with("[{\"f\": 0, \"keys\": [[99, 1]]}]"), "frames[0].keys[0][0]: 99 is outside"},
        {with("[{\"f\": 0, \"keys\": [[1, 1], [1, 2]]}]"), "code 1 is listed twice"},
        {with("[{\"f\": 0, \"buttons\": [[0, 9]]}]"), "frames[0].buttons[0][1]: 9 is outside"},
        {with("[{\"f\": 0, \"mouse\": [1]}]"), "frames[0].mouse: expected [x, y]"},
        {with("[{\"f\": 0, \"extra\": 1}]"), "frames[0].extra: unknown key"},
        {sub(with("[]"), "\"level\": 0", "\"level\": 0, \"checkpoints\": {\"every\": 60, \"hashes\": [\"12\"]}"),
         "checkpoints.hashes[0]: expected 16 hex digits"},
        {sub(with("[]"), "\"level\": 0", "\"level\": 0, \"checkpoints\": {\"every\": 0, \"hashes\": []}"),
         "checkpoints.every: 0 is outside"},
        {sub(with("[]"), "\"level\": 0", "\"level\": 0, \"stateHash\": \"ABCDEF0123456789\""),
         "stateHash: expected 16 hex digits"},
        {sub(with("[]"), "\"level\": 0", "\"options\": {\"turbo\": true}, \"level\": 0"), "options.turbo: unknown option"},
        {sub(with("[]"), "\"level\": 0", "\"options\": {\"assist\": 30}, \"level\": 0"), "options.assist:"},
        {sub(with("[]"), "\"level\": 0", "\"options\": [1], \"level\": 0"), "options: expected an object"},
        {with("[{\"f\": 0, \"padButtons\": [[12, 1]]}]"), "frames[0].padButtons[0][0]: 12 is outside"},
        {with("[{\"f\": 0, \"padAxes\": [0, 0, 2, 0, 0, 0]}]"), "frames[0].padAxes[2]: 2 is outside"},
        {with("[{\"f\": 0, \"padAxes\": [0]}]"), "frames[0].padAxes: expected 6 numbers"},
        {with("[{\"f\": 0, \"padConnected\": 1}]"), "frames[0].padConnected: expected true or false"},
        {sub(with("[]"), "\"level\": 0", "\"arena\": \"DRAGON:1\", \"level\": 0"), "arena: unknown enemy kind 'DRAGON'"},
        {sub(with("[]"), "\"level\": 0", "\"arena\": [\"GRUNT\"], \"level\": 0"), "arena: expected \"KIND:COUNT"},
        {sub(with("[]"), "\"level\": 0", "\"arena\": \"GRUNT:1\", \"level\": -1"), "arena: an arena is fought in a level"},
    };
    for (const Case& c : cases) {
        InputRecording out;
        // A marker to show whether Parse touched the output before it found the fault.
        out.sessionName = "KEPT";
        std::string error;
        EXPECT_FALSE(InputRecording::Parse(c.text, "run.json", out, error)) << c.text;
        // Searching backwards from position 0 can match only at the very start, so this demands
        // that the message begins with the name handed to Parse.
        EXPECT_EQ(error.rfind("run.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
        // Parse may change the caller's recording only once the whole text has been accepted, even
        // when the fault sits in the last frame.
        EXPECT_EQ(out.sessionName, "KEPT") << "a refused file leaves the output alone";
    }
}

} // namespace
