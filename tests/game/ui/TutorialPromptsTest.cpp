// The first-room prompts teach each step when it fits the moment, until it has been done once,
// store it as done, and teach nothing once the first rooms of the first run are behind; the words
// follow the layout and the pad.
#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "player/InputManager.h"
#include "progression/DropFlight.h"
#include "progression/GameData.h"
#include "store/PreferenceStore.h"
#include "support/HeadlessWorld.h"
#include "ui/ObjectiveMessage.h"
#include "ui/Text.h"
#include "ui/TutorialPrompts.h"

namespace {

using Step = TutorialPrompts::Step;
using Moment = TutorialPrompts::Moment;

// What the prompts see as the state of the game: the readMoment hook returns a copy, so a test
// changes the situation by writing here between steps. It is global, hence the reset in each
// PromptWorld constructor.
Moment g_moment;

// A world with its own preference store and one TutorialPrompts wired to a message. Construction
// installs the global hooks and Start builds the objects, so a test can seed the store in between,
// as a saved game would.
struct PromptWorld {
    testing_support::HeadlessWorld w;
    engine::PreferenceStore store;
    TutorialPrompts* prompts = nullptr;
    engine::Text* text = nullptr;

    PromptWorld() {
        engine::PreferenceStore::SetCurrent(&store);
        InputManager::ResetShared();
        g_moment = {};
        TutorialPrompts::readMoment = [] { return g_moment; };
    }
    // The body runs before the members are destroyed, so the current store is unset while `store`
    // still exists. `w` is declared first and therefore goes last.
    ~PromptWorld() {
        TutorialPrompts::readMoment = nullptr;
        InputManager::ResetShared();
        engine::PreferenceStore::SetCurrent(nullptr);
    }
    void Start() {
        // The message is assigned after AddComponent, so the whole assembly sits between
        // BeginBuild and EndBuild.
        w.runtime().BeginBuild();
        engine::GameObject* root = w.Create("Controls");
        engine::GameObject* msg = w.Create("Prompt", root);
        text = msg->AddComponent<engine::Text>();
        auto* m = msg->AddComponent<ObjectiveMessage>();
        m->text = engine::Handle<engine::Text>(text);
        prompts = root->AddComponent<TutorialPrompts>();
        prompts->message = engine::Handle<ObjectiveMessage>(m);
        w.runtime().EndBuild(root);
        // Time for the first prompt to come up; tests check Showing() straight after Start.
        w.Advance(1);
    }
    bool Showing() const { return prompts->message->gameObject().activeSelf(); }
    // A key that was never written reads as 0, which means not done.
    bool Stored(Step s) const { return store.GetInt(TutorialPrompts::StoreKey(s), 0) == 1; }
};

TEST(TutorialPrompts, EachStepWaitsForItsMoment) {
    // Done is indexed by the step's numeric value and starts all false, so only the listed steps
    // count as learnt.
    const auto done = [](std::initializer_list<Step> steps) {
        TutorialPrompts::Done d{};
        for (Step s : steps) d[static_cast<size_t>(s)] = true;
        return d;
    };
    const auto basics = done({Step::Move, Step::Aim});
    Moment everything;
    everything.orbsResting = everything.magazineLow = everything.exitOpen = true;
    Moment boss = everything;
    boss.bossRoom = true;
    Moment perk;
    perk.perkPanel = true;
    Moment low, open;
    low.magazineLow = true;
    open.exitOpen = true;
    struct Case {
        const char* name;
        Moment moment;
        TutorialPrompts::Done done;
        Step want;
    };
    // Step::Count stands for "teach nothing". The rows fix the priority: Move, Aim, Collect,
    // Reload, Exit, each later step needing its own flag in the moment. An open perk panel shuts
    // out the others: once Perk is learnt the answer is Count, although Move is still undone.
    const Case cases[] = {
        {"a new player moves first", everything, {}, Step::Move},
        {"then aims", everything, done({Step::Move}), Step::Aim},
        {"orbs lying about come before the rest", everything, basics, Step::Collect},
        {"reload once the magazine runs low", low, basics, Step::Reload},
        {"the open door last", everything, done({Step::Move, Step::Aim, Step::Collect, Step::Reload}), Step::Exit},
        {"nothing fits: the door is shut, the magazine full", Moment{}, basics, Step::Count},
        {"a shut door is not taught", low, done({Step::Move, Step::Aim, Step::Reload}), Step::Count},
        {"the open door alone", open, basics, Step::Exit},
        {"the perk choice before anything", perk, {}, Step::Perk},
        {"a perk choice already learnt", perk, done({Step::Perk}), Step::Count},
        {"nothing over a boss's bar", boss, {}, Step::Count},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TutorialPrompts::Want(c.moment, c.done), c.want);
    }
}

TEST(TutorialPrompts, TeachUntilDoneStoreItAndStopAfterTheFirstRooms) {
    PromptWorld p;
    p.store.SetInt(TutorialPrompts::StoreKey(Step::Move), 1); // moved before the run was resumed
    p.Start();
    EXPECT_EQ(p.prompts->current(), Step::Aim);
    EXPECT_TRUE(p.Showing());
    EXPECT_EQ(p.text->text, "Drag on the right to aim and fire");
    p.w.Advance(4);
    EXPECT_EQ(p.prompts->current(), Step::Aim) << "comes back while not done";
    // Holding the attack for a single step is enough to count Aim as done and take its prompt
    // down.
    InputManager::holdingAttack = true;
    p.w.Step();
    InputManager::holdingAttack = false;
    EXPECT_TRUE(p.Stored(Step::Aim));
    EXPECT_EQ(p.prompts->current(), Step::Count) << "nothing else fits yet";
    EXPECT_FALSE(p.Showing());

    g_moment.orbsResting = true;
    p.w.Advance(1);
    EXPECT_EQ(p.text->text, "Walk over the orbs to collect them");
    // The prompts learn of a collection from this global counter going up; raising it by one needs
    // no known starting value.
    ++DropFlight::touchCollections;
    p.w.Step();
    EXPECT_TRUE(p.Stored(Step::Collect));
    g_moment.orbsResting = false;
    // Move, Aim and Collect are done and the magazine is not low, so Reload is passed over and
    // Exit comes next.
    g_moment.exitOpen = true;
    p.w.Advance(1);
    EXPECT_EQ(p.text->text, "The door is open: walk through it");
    g_moment = {};
    // Going from room 0 to room 1 is what marks Exit as done.
    g_moment.room = 1; // walked through
    p.w.Step();
    EXPECT_TRUE(p.Stored(Step::Exit));
    EXPECT_FALSE(p.Stored(Step::Reload));

    // Past the first rooms nothing is taught, the reload left undone included.
    g_moment.room = TutorialPrompts::kTaughtRooms;
    // This would call for the Reload prompt in an earlier room, so the silence comes from the room
    // number alone.
    g_moment.magazineLow = true;
    p.w.Advance(3);
    EXPECT_FALSE(p.prompts->teaching());
    EXPECT_FALSE(p.Showing());
    EXPECT_EQ(p.store.GetInt(TutorialPrompts::kOverKey, 0), 1);

    // The next run teaches nothing, even in its start room.
    PromptWorld again;
    // The new PromptWorld has reset g_moment to the start room and has an empty store, so this key
    // alone keeps the prompts away.
    again.store.SetInt(TutorialPrompts::kOverKey, 1);
    again.Start();
    again.w.Advance(3);
    EXPECT_FALSE(again.Showing());
    EXPECT_FALSE(again.prompts->teaching());
}

TEST(TutorialPrompts, ARunsEndOrASaveWithProgressEndsTheTeaching) {
    {
        PromptWorld p;
        p.Start();
        EXPECT_TRUE(p.Showing());
        // The end of a run stores the same kOverKey as passing the taught rooms does.
        g_moment.ending = true; // died in the first room
        p.w.Step();
        EXPECT_FALSE(p.Showing());
        EXPECT_EQ(p.store.GetInt(TutorialPrompts::kOverKey, 0), 1);
    }
    {
        PromptWorld p; // played before the prompts came
        // No tutorial key is stored here: progress on a node is enough to show that the player is
        // not new.
        p.store.SetFloat(GameData::NodeProgressKey(0), 0.4f);
        p.Start();
        p.w.Advance(3);
        EXPECT_FALSE(p.Showing());
        EXPECT_FALSE(p.prompts->teaching());
    }
}

// The pause menu's panel would show the prompt through it: it hides while paused and comes back
// half a second after the game goes on.
TEST(TutorialPrompts, HideWhilePausedAndReturnAfter) {
    PromptWorld p;
    p.Start();
    ASSERT_TRUE(p.Showing());
    p.w.runtime().SetPaused(true);
    p.w.Step();
    EXPECT_FALSE(p.Showing());
    // 120 frames at 1/60 s are 2 s, well past the return delay, so the delay cannot run out during
    // the pause.
    p.w.Step(120);
    EXPECT_FALSE(p.Showing());
    p.w.runtime().SetPaused(false);
    // 0.3 s falls short of the half second; 0.3 + 0.4 = 0.7 s is past it.
    p.w.Advance(0.3);
    EXPECT_FALSE(p.Showing());
    p.w.Advance(0.4);
    EXPECT_TRUE(p.Showing());
    EXPECT_EQ(p.prompts->current(), Step::Move);
}

TEST(TutorialPrompts, WordsFollowTheLayoutAndThePad) {
    // The second argument swaps the sides for the left-handed layout, the third chooses the pad's
    // wording.
    EXPECT_EQ(TutorialPrompts::Text(Step::Move, false, false), "Drag on the left to move");
    EXPECT_EQ(TutorialPrompts::Text(Step::Move, true, false), "Drag on the right to move");
    EXPECT_EQ(TutorialPrompts::Text(Step::Aim, true, false), "Drag on the left to aim and fire");
    EXPECT_EQ(TutorialPrompts::Text(Step::Move, false, true), "Left stick: move");
}

} // namespace
