// The first-room prompts teach each step until it has been done once, store it as done, and never
// teach it again; the words follow the layout and the pad.
#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "player/InputManager.h"
#include "store/PreferenceStore.h"
#include "support/HeadlessWorld.h"
#include "ui/ObjectiveMessage.h"
#include "ui/Text.h"
#include "ui/TutorialPrompts.h"

namespace {

using Step = TutorialPrompts::Step;

struct PromptWorld {
    testing_support::HeadlessWorld w;
    engine::PreferenceStore store;
    TutorialPrompts* prompts = nullptr;
    engine::Text* text = nullptr;

    PromptWorld() {
        engine::PreferenceStore::SetCurrent(&store);
        InputManager::ResetShared();
    }
    ~PromptWorld() {
        InputManager::ResetShared();
        engine::PreferenceStore::SetCurrent(nullptr);
    }
    void Start() {
        w.runtime().BeginBuild();
        engine::GameObject* root = w.Create("Controls");
        engine::GameObject* msg = w.Create("Prompt", root);
        text = msg->AddComponent<engine::Text>();
        auto* m = msg->AddComponent<ObjectiveMessage>();
        m->text = engine::Handle<engine::Text>(text);
        prompts = root->AddComponent<TutorialPrompts>();
        prompts->message = engine::Handle<ObjectiveMessage>(m);
        w.runtime().EndBuild(root);
        w.Advance(1);
    }
    bool Showing() const { return prompts->message->gameObject().activeSelf(); }
};

TEST(TutorialPrompts, TeachEachStepUntilDoneStoreItAndNeverTeachItAgain) {
    PromptWorld p;
    p.store.SetInt(TutorialPrompts::StoreKey(Step::Move), 1); // moved on an earlier run
    p.Start();
    EXPECT_EQ(p.prompts->current(), Step::Aim);
    EXPECT_TRUE(p.Showing());
    EXPECT_EQ(p.text->text, "Drag on the right to aim and fire");
    p.w.Advance(4);
    EXPECT_EQ(p.prompts->current(), Step::Aim) << "comes back while not done";
    InputManager::holdingAttack = true;
    p.w.Step();
    InputManager::holdingAttack = false;
    EXPECT_EQ(p.store.GetInt(TutorialPrompts::StoreKey(Step::Aim), 0), 1);
    EXPECT_EQ(p.prompts->current(), Step::Reload);
    p.w.Advance(1);
    EXPECT_EQ(p.text->text, "Tap RELOAD (or press R) to reload");
    ++InputManager::reloadPresses;
    p.w.Step();
    EXPECT_EQ(p.prompts->current(), Step::Count);
    EXPECT_FALSE(p.Showing());

    // A later run: nothing left to teach outside the perk choice.
    PromptWorld again;
    again.store.SetInt(TutorialPrompts::StoreKey(Step::Move), 1);
    again.store.SetInt(TutorialPrompts::StoreKey(Step::Aim), 1);
    again.store.SetInt(TutorialPrompts::StoreKey(Step::Reload), 1);
    again.Start();
    EXPECT_EQ(again.prompts->current(), Step::Count);
    EXPECT_FALSE(again.Showing());
}

TEST(TutorialPrompts, WordsFollowTheLayoutAndThePad) {
    EXPECT_EQ(TutorialPrompts::Text(Step::Move, false, false), "Drag on the left to move");
    EXPECT_EQ(TutorialPrompts::Text(Step::Move, true, false), "Drag on the right to move");
    EXPECT_EQ(TutorialPrompts::Text(Step::Aim, true, false), "Drag on the left to aim and fire");
    EXPECT_EQ(TutorialPrompts::Text(Step::Move, false, true), "Left stick: move");
}

} // namespace
