/*
 * Checks the animation controller from its JSON text to the events it sends. A library parses the
 * text into a definition, a component on a game object plays it, and each Advance takes
 * transitions, moves the clip time and passes the events crossed to a receiver on the same object.
 * Parameters set between two calls take effect at the next Advance, so the order of setting and
 * advancing matters throughout. The remaining tests cover the parser's error texts and how the
 * library remembers what it has loaded.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/AnimationController.h"
#include "animation/AnimationEventReceiver.h"
#include "animation/AnimatorControllerLibrary.h"
#include "core/GameObject.h"
#include "support/HeadlessWorld.h"

namespace {

using engine::AnimationController;
using engine::AnimatorControllerDef;

// The transition to dead has no "from" and so applies in any state. shoot does not loop and leaves
// by exit time alone, while run loops and has two events to count. Upper names no default state,
// so it starts in its first, aim.
constexpr const char* kController = R"({
  "parameters": [{"name": "Speed", "type": "float"}, {"name": "Armed", "type": "bool"},
                 {"name": "Ammo", "type": "int", "default": 3}, {"name": "Shot", "type": "trigger"},
                 {"name": "Die", "type": "trigger"}],
  "layers": [
    {"name": "Base", "defaultState": "idle",
     "states": [{"name": "idle", "length": 1, "loop": true},
                {"name": "run", "length": 0.5, "loop": true,
                 "events": [{"time": 0.1, "function": "Step", "int": 1}, {"time": 0.35, "function": "Step", "int": 2}]},
                {"name": "shoot", "length": 0.2, "events": [{"time": 0.05, "function": "Fire", "string": "right"}]},
                {"name": "dead", "length": 1}],
     "transitions": [{"to": "dead", "conditions": [{"parameter": "Die"}]},
                     {"from": "idle", "to": "run", "conditions": [{"parameter": "Speed", "mode": "greater", "threshold": 0.1}]},
                     {"from": "run", "to": "idle", "conditions": [{"parameter": "Speed", "mode": "less", "threshold": 0.1}]},
                     {"from": "idle", "to": "shoot", "conditions": [{"parameter": "Shot"}, {"parameter": "Armed"}]},
                     {"from": "shoot", "to": "idle", "exitTime": 1}]},
    {"name": "Upper", "weight": 0.5, "states": [{"name": "aim", "length": 1}]}
  ]})";

// Writes each event as name, colon, integer and string run together: Fire with only a string gives
// "Fire:0right", Step with only an integer gives "Step:1".
class Recorder : public engine::Component, public engine::AnimationEventReceiver {
public:
    std::vector<std::string> calls;
    bool OnAnimationEvent(const engine::AnimEventDef& e) override {
        calls.push_back(e.function + ":" + std::to_string(e.intParameter) + e.stringParameter);
        return true;
    }
};

// The library is kept next to the definition it handed out, because the component works with a
// plain pointer to it. The recorder joins the object after the controller is set up and still gets
// the events.
struct Fixture {
    Fixture() {
        def = library.LoadFromText("Animation/Test", kController);
        EXPECT_NE(def, nullptr);
        engine::GameObject* o = world.Create("Body");
        anim = o->AddComponent<AnimationController>();
        anim->SetDefinition(def);
        recorder = o->AddComponent<Recorder>();
    }
    testing_support::HeadlessWorld world;
    engine::AnimatorControllerLibrary library{"."};
    const AnimatorControllerDef* def = nullptr;
    AnimationController* anim = nullptr;
    Recorder* recorder = nullptr;
};

TEST(AnimationController, ParametersLayersAndDefaults) {
    Fixture f;
    EXPECT_EQ(f.anim->layerCount(), 2);
    EXPECT_EQ(f.anim->CurrentStateName(0), "idle");
    EXPECT_EQ(f.anim->CurrentStateName(1), "aim");
    EXPECT_FLOAT_EQ(f.anim->GetLayerWeight(1), 0.5f);
    // Weights are held within 0 to 1, so 3 becomes 1.
    f.anim->SetLayerWeight(1, 3);
    EXPECT_FLOAT_EQ(f.anim->GetLayerWeight(1), 1);
    f.anim->SetLayerWeight(7, 0); // no such layer: ignored
    EXPECT_EQ(f.anim->GetInteger("Ammo"), 3);
    // Unknown names and wrong kinds are ignored and read as zero.
    f.anim->SetFloat("Nope", 2);
    // Armed is a bool, so a float set on it must not turn it on.
    f.anim->SetFloat("Armed", 1);
    EXPECT_FLOAT_EQ(f.anim->GetFloat("Nope"), 0);
    EXPECT_FALSE(f.anim->GetBool("Armed"));
    EXPECT_EQ(f.anim->CurrentStateName(5), "");
}

TEST(AnimationController, TransitionsOnConditionsConsumeTriggersAndLeaveOnExitTime) {
    Fixture f;
    f.anim->SetTrigger("Shot"); // needs Armed too: stays pending
    f.anim->Advance(0.1f);
    EXPECT_EQ(f.anim->CurrentStateName(0), "idle");
    // A trigger can be read like a bool: true while pending, false once a transition has used it.
    EXPECT_TRUE(f.anim->GetBool("Shot"));
    f.anim->SetBool("Armed", true);
    // One step both enters shoot and plays it for the whole 0.1 s, which passes the Fire event at
    // 0.05. That is why the call is recorded already.
    f.anim->Advance(0.1f);
    EXPECT_EQ(f.anim->CurrentStateName(0), "shoot");
    EXPECT_FALSE(f.anim->GetBool("Shot"));
    EXPECT_EQ(f.recorder->calls, std::vector<std::string>{"Fire:0right"});
    f.anim->Advance(0.15f); // clip over (0.25 of 0.2)
    // The short extra step leaves open whether the exit is taken in the step that passes the
    // clip's end or in the one after.
    f.anim->Advance(0.01f);
    EXPECT_EQ(f.anim->CurrentStateName(0), "idle");
    f.anim->SetFloat("Speed", 1);
    f.anim->Advance(0.01f);
    EXPECT_EQ(f.anim->CurrentStateName(0), "run");
    f.anim->SetTrigger("Die"); // from any state
    f.anim->Advance(0.01f);
    EXPECT_EQ(f.anim->CurrentStateName(0), "dead");
    f.anim->Advance(0.01f);
    EXPECT_EQ(f.anim->CurrentStateName(0), "dead"); // "any" never re-enters the state playing
    // Two steps of 0.01 make about 0.02 s, so the time counts from entering dead and carries
    // nothing over from earlier states.
    EXPECT_LT(f.anim->CurrentStateTime(0), 0.03f);
}

TEST(AnimationController, LoopingClipsSendTheirEventsEveryLoop) {
    Fixture f;
    f.anim->SetFloat("Speed", 1);
    // A step of zero length takes the transition without using up clip time, so the event times
    // below count from exactly 0.
    f.anim->Advance(0.0f);
    ASSERT_EQ(f.anim->CurrentStateName(0), "run");
    // The clip lasts 0.5 s, so this one step crosses its end twice. The second loop puts the
    // events at 0.5 + 0.1 and 0.5 + 0.35; in the third, 1.1 is reached but 1.35 is not.
    f.anim->Advance(1.2f); // 0.1, 0.35, 0.6, 0.85, 1.1
    EXPECT_EQ(f.recorder->calls, (std::vector<std::string>{"Step:1", "Step:2", "Step:1", "Step:2", "Step:1"}));
    // Frame by frame gives the same calls.
    Fixture g;
    g.anim->SetFloat("Speed", 1);
    g.world.Step(72); // 1.2 s
    EXPECT_EQ(g.recorder->calls.size(), 5u);
}

TEST(AnimationController, BadFilesNameTheLocationAndReason) {
    // The error is the expected part of the message: the path to the faulty value inside the JSON,
    // then the reason.
    struct Case {
        const char* json;
        const char* error;
    };
    // Parameters are checked before layers: the vector case has no layers either, yet the
    // parameter is what gets named. The last case gives no clip length, and its range [0, 1] shows
    // that the length is then 1.
    const Case cases[] = {
        {"[1]", "/: expected an object"},
        {"{\"layers\": []}", "/: a controller needs at least one layer"},
        {R"({"layers": [{"name": "B", "states": [{"name": "a", "length": 0}]}]})", "/layers/0/states/0/length: a clip length must be above 0"},
        {R"({"parameters": [{"name": "p", "type": "vector"}], "layers": []})", "/parameters/0: 'vector' is not a parameter type"},
        {R"({"layers": [{"name": "B", "states": [{"name": "a"}], "transitions": [{"to": "b", "exitTime": 1}]}]})",
         "/layers/0/transitions/0/to: no state named 'b'"},
        {R"({"parameters": [{"name": "s", "type": "float"}], "layers": [{"name": "B", "states": [{"name": "a"}],
            "transitions": [{"to": "a", "conditions": [{"parameter": "s", "mode": "if"}]}]}]})",
         "/layers/0/transitions/0/conditions/0: mode 'if' does not apply to parameter 's'"},
        {R"({"layers": [{"name": "B", "states": [{"name": "a", "events": [{"time": 3, "function": "F"}]}]}]})",
         "/layers/0/states/0/events/0/time: 3 is outside [0, 1]"},
    };
    for (const Case& c : cases) {
        AnimatorControllerDef def;
        std::string error;
        EXPECT_FALSE(AnimatorControllerDef::Parse(c.json, def, error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(AnimationController, LibraryLogsOneLineForAMissingFileAndRemembersIt) {
    testing_support::HeadlessWorld world;
    world.ExpectError("the animation controller is missing");
    engine::AnimatorControllerLibrary library{"/nonexistent"};
    EXPECT_EQ(library.Load("Animation/Missing"), nullptr);
    EXPECT_EQ(library.Load("Animation/Missing"), nullptr);
    // Both calls return null but only the first may log, so the lines are counted instead of just
    // looked for.
    size_t errors = 0;
    for (const std::string& line : world.logLines()) errors += line.find("is missing") != std::string::npos;
    EXPECT_EQ(errors, 1u);
    world.ExpectError("not a content path");
    // A path that climbs out of the content folder is refused with a message of its own, not
    // reported as a missing file.
    EXPECT_EQ(library.Load("../etc/passwd"), nullptr);
}

// Loading a folder ahead of need parses each controller once; a later Load is the same object and
// parses nothing; a bad file among them is named once and the others still load.
TEST(AnimationController, LibraryLoadsAFolderAheadOfNeed) {
    testing_support::HeadlessWorld world;
    const std::filesystem::path root =
        std::filesystem::path(testing::TempDir()) / ("anim-folder-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Animation" / "Bosses");
    std::ofstream(root / "Animation" / "Walker.json") << kController;
    std::ofstream(root / "Animation" / "Bosses" / "Tank.json") << kController;
    std::ofstream(root / "Animation" / "Broken.json") << "{";
    std::ofstream(root / "Animation" / "notes.txt") << "not a controller";
    engine::AnimatorControllerLibrary library{root};
    world.ExpectError("Broken.json");
    // Walker and, from the subfolder, Tank. Broken.json is reported and not counted, and notes.txt
    // is passed over without an error.
    EXPECT_EQ(library.LoadFolder("Animation"), 2);
    const AnimatorControllerDef* walker = library.Load("Animation/Walker");
    ASSERT_NE(walker, nullptr);
    std::filesystem::remove_all(root); // nothing is read again
    // The same pointer, not merely an equal definition: callers may hold on to it across later
    // loads.
    EXPECT_EQ(library.Load("Animation/Walker"), walker);
    EXPECT_NE(library.Load("Animation/Bosses/Tank"), nullptr);
    // A folder that does not exist counts as one with nothing in it.
    EXPECT_EQ(library.LoadFolder("Missing"), 0);
}

} // namespace
