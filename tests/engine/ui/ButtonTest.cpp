/*
 * Drives a button through pointer calls, through scripted mouse input and by calling Click
 * directly, and counts how often its listeners run. ButtonScene supplies the canvas, the button
 * and a listener that counts clicks; tests that need a fresh scene per case build it as a local.
 * The global operator new and delete are replaced for the whole program, so that one test can show
 * that a click allocates nothing. They count only while a thread has switched counting on for
 * itself.
 */
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

#include <gtest/gtest.h>

#include "input/InputSystem.h"
#include "input/ScriptedInputSource.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/PointerPassThrough.h"
#include "UiScene.h"

using namespace engine;

namespace {
// Per thread, so allocations made by other threads during the measurement do not disturb the
// count.
thread_local long tAllocations = 0;
thread_local bool tCounting = false;
} // namespace

// Has to stand outside the namespaces, since replacements are valid only at global scope. The
// standard array form calls this one, so arrays are counted too; the over-aligned forms are not
// replaced.
void* operator new(size_t size) {
    if (tCounting) ++tAllocations;
    // malloc(0) may return null without having failed. Asking for at least one byte makes null
    // mean out of memory.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both forms must be replaced along with new, so that memory from malloc goes back through free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// The centre of the screen. The button spans 540 to 740 across and 310 to 410 up, so the other
// point is well clear of it.
constexpr Vec2 kOnButton{640, 360};
constexpr Vec2 kOffButton{100, 100};

// The canvas with one 200 x 100 button in the middle of a 1280 x 720 screen.
struct ButtonScene : ui_test::UiScene {
    // The base constructor has already made the canvas. The listener keeps `this`, so a scene must
    // stay where it was built and not be copied.
    ButtonScene() {
        buttonObject = Box("Button", canvasObject, {0.5f, 0.5f}, {200, 100});
        button = buttonObject->AddComponent<Button>();
        button->AddListener([this] { ++clicks; });
    }
    GameObject* buttonObject = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

class ButtonTest : public ::testing::Test, public ButtonScene {};

// The first case releases at (730, 400), still inside the button's corner at (740, 410): the
// release need not be where the press was.
TEST_F(ButtonTest, ActsOnReleaseOverItOnly) {
    struct Case {
        const char* name;
        Vec2 press, release;
        bool cancel;
        int expected;
    } cases[] = {
        {"press and release on it", kOnButton, kOnButton + Vec2(90, 40), false, 1},
        {"press on, release off", kOnButton, kOffButton, false, 0},
        {"press off, release on", kOffButton, kOnButton, false, 0},
        {"press on, touch cancelled", kOnButton, kOnButton, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        ui.PointerDown(1, c.press);
        EXPECT_EQ(clicks, 0); // never on the press
        if (c.cancel)
            ui.PointerCancel(1);
        else
            ui.PointerUp(1, c.release);
        EXPECT_EQ(clicks, c.expected);
        // Whichever way the press ended, the button must not stay held, or the next case would
        // start from a pressed button.
        EXPECT_FALSE(button->pressed());
    }
}

// Without a setup the press gives one click, and each setup changes one thing about that. The
// covers are 400 x 400 around the same centre, so they lie over the whole button, and being
// created later they are on top of it.
TEST(ButtonScene, WhatSitsOnTopDecidesWhetherThePressReachesIt) {
    struct Case {
        const char* name;
        std::function<void(ButtonScene&)> setup;
        int expected;
    } cases[] = {
        {"a graphic on top blocks", [](ButtonScene& t) { t.Box("Cover", t.canvasObject, {0.5f, 0.5f}, {400, 400}); }, 0},
        {"a pass-through graphic on top lets it through",
         [](ButtonScene& t) { t.Box("Glow", t.canvasObject, {0.5f, 0.5f}, {400, 400})->AddComponent<PointerPassThrough>(); }, 1},
        {"a graphic that is no raycast target lets it through",
         [](ButtonScene& t) { t.Box("Deco", t.canvasObject, {0.5f, 0.5f}, {400, 400})->GetComponent<Image>()->raycastTarget = false; }, 1},
        {"a group that does not block lets it through",
         [](ButtonScene& t) {
             GameObject* cover = t.Box("Cover", t.canvasObject, {0.5f, 0.5f}, {400, 400});
             cover->AddComponent<CanvasGroup>()->blocksRaycasts = false;
         }, 1},
        {"a canvas of higher order on top blocks",
         [](ButtonScene& t) {
             GameObject* over = t.world.Create("Overlay");
             over->AddComponent<Canvas>()->sortingOrder = 10;
             over->AddComponent<InputReceiver>();
             t.Box("Cover", over, {0.5f, 0.5f}, {400, 400});
         }, 0},
        {"a canvas of higher order without a receiver does not",
         [](ButtonScene& t) {
             GameObject* over = t.world.Create("Overlay");
             over->AddComponent<Canvas>()->sortingOrder = 10;
             t.Box("Cover", over, {0.5f, 0.5f}, {400, 400});
         }, 1},
        {"a switched-off receiver", [](ButtonScene& t) { t.receiver->SetEnabled(false); }, 0},
        {"a button that is not interactable", [](ButtonScene& t) { t.button->interactable = false; }, 0},
        {"a group that is not interactable",
         [](ButtonScene& t) { t.buttonObject->AddComponent<CanvasGroup>()->interactable = false; }, 0},
        {"the button's object inactive", [](ButtonScene& t) { t.buttonObject->SetActive(false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene per case, because the setups are never undone.
        ButtonScene scene;
        c.setup(scene);
        scene.ui.PointerDown(1, kOnButton);
        scene.ui.PointerUp(1, kOnButton);
        EXPECT_EQ(scene.clicks, c.expected);
    }
}

TEST_F(ButtonTest, AClickThatClosesItsCanvasDoesNotReachWhatLiesBelow) {
    GameObject* underObject = world.Create("Under");
    underObject->AddComponent<Canvas>()->sortingOrder = -1;
    underObject->AddComponent<InputReceiver>();
    GameObject* underButton = Box("UnderButton", underObject, {0.5f, 0.5f}, {200, 100});
    int underClicks = 0;
    underButton->AddComponent<Button>()->AddListener([&] { ++underClicks; });
    // Runs after the counting listener, so the click is counted before the canvas goes away.
    button->AddListener([this] { canvasObject->SetActive(false); });

    ui.PointerDown(1, kOnButton);
    // At (690, 360), inside the right edge at 740, so both fingers hold the button when the first
    // one lifts.
    ui.PointerDown(2, kOnButton + Vec2(50, 0)); // a second finger on the same button
    ui.PointerUp(1, kOnButton);
    EXPECT_EQ(clicks, 1);
    ui.PointerUp(2, kOnButton); // its button is gone; the one below was never pressed
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(underClicks, 0);
}

TEST_F(ButtonTest, MouseClickThroughTheTouchListPressesIt) {
    auto source = std::make_unique<ScriptedInputSource>();
    // Kept because the input system takes over the source; valid for as long as `input` lives.
    ScriptedInputSource* script = source.get();
    InputSystem input(std::move(source));
    // The scene's constructor has already added the interface. It is taken out and added again to
    // come after the input system.
    world.runtime().RemoveSystem(&ui);
    world.runtime().AddSystem(&input); // input is polled before the interface reads it
    world.runtime().AddSystem(&ui);
    script->SetScreenSize({1280, 720});
    // Clears the size the scene had set, so that the 1280 x 720 of the script is what the layout
    // goes by.
    ui.SetScreenSize({});

    script->MouseMove(kOnButton);
    script->MouseButtonDown(kMouseLeft);
    world.Step();
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(clicks, 0);
    script->MouseButtonUp(kMouseLeft);
    world.Step();
    EXPECT_EQ(clicks, 1);

    // Dragged off before the release.
    script->MouseButtonDown(kMouseLeft);
    world.Step();
    // The move gets a step of its own, so the pointer is already off the button when the release
    // arrives.
    script->MouseMove(kOffButton);
    world.Step();
    script->MouseButtonUp(kMouseLeft);
    world.Step();
    EXPECT_EQ(clicks, 1);
    // `input` dies at the end of this test, before the world in the fixture does, so the runtime
    // must let go of it first.
    world.runtime().RemoveSystem(&input);
}

} // namespace

// A click runs the listeners present as it began, whatever they do to the list or to the button.
TEST(ButtonListeners, AClickRunsTheListenersPresentAsItBegan) {
    ButtonScene scene;
    Button& button = *scene.button;
    int later = 0, nested = 0;
    bool reentered = false;
    // Clears the list it is being called from and then goes on using its own capture, so a click
    // has to keep its listeners alive until it is done.
    button.AddListener([&] {
        button.RemoveAllListeners();
        button.AddListener([&] { ++later; });
    });
    button.AddListener([&] {
        // If the removal had not taken effect, the nested click would run this listener again; the
        // flag keeps that from recursing without end.
        if (reentered) return;
        reentered = true;
        button.Click(); // the list is now only the listener added above
        ++nested;
    });
    // The click starts with three listeners: the counter, the one that clears and the one that
    // nests. The nested click finds only the new listener, so `later` is 1 here, and the click
    // further down makes it 2.
    button.Click();
    EXPECT_EQ(scene.clicks, 1) << "removed during the click, it still ran";
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(later, 1) << "added during the click, it ran only in the click nested in it";
    button.Click();
    EXPECT_EQ(scene.clicks, 1);
    EXPECT_EQ(later, 2);
}

// The pause and reload buttons are first pressed in the middle of a fight.
TEST(ButtonListeners, TheFirstPressOfAButtonAllocatesNothing) {
    ButtonScene scene;
    Button& button = *scene.button;
    int second = 0;
    button.AddListener([&] { ++second; });
    // Counting covers the click alone, since adding listeners and the checks of the test framework
    // may allocate. No click came before, so a buffer grown on first use would show up.
    tAllocations = 0;
    tCounting = true;
    button.Click();
    tCounting = false;
    EXPECT_EQ(tAllocations, 0);
    EXPECT_EQ(scene.clicks, 1);
    EXPECT_EQ(second, 1);
}
