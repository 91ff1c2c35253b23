/*
 * Drives TransitionFade in a headless world beside an Image, whose colour and enabled state show
 * how far a fade has come. The cases cover the idle state, two queued fades, a fade with nothing
 * to change, and a second fade object giving way to the first.
 */
#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/Time.h"
#include "support/HeadlessWorld.h"
#include "ui/Image.h"
#include "ui/TransitionFade.h"

namespace {

struct FadeWorld : ::testing::Test {
    testing_support::HeadlessWorld w;
    engine::GameObject* object = w.Create("Fade");
    engine::Image* image = object->AddComponent<engine::Image>();
    TransitionFade* fade = object->AddComponent<TransitionFade>();
};

TEST_F(FadeWorld, StartsTransparentAndDisabled) {
    EXPECT_EQ(image->color.a, 0);
    EXPECT_FALSE(image->enabled());
}

TEST_F(FadeWorld, FadesQueueAndEachTakesPointEightSeconds) {
    fade->StartSequence(fade->FadeIn());
    fade->StartSequence(fade->FadeOut());
    EXPECT_TRUE(image->enabled());
    // Time adds up over the three advances: 0.4 s is halfway through the first fade, 1.0 s is 0.2
    // s into the second, and 1.7 s is just past the end at 1.6 s.
    w.Advance(0.4);
    EXPECT_GT(image->color.a, 0.3f);
    EXPECT_LT(image->color.a, 1.0f);
    w.Advance(0.6); // the first ended at 0.8 s; the second runs from opaque
    EXPECT_TRUE(fade->fading);
    EXPECT_GT(image->color.a, 0.0f);
    EXPECT_LT(image->color.a, 1.0f);
    w.Advance(0.7); // 0.8 s after the first ended
    EXPECT_EQ(image->color, TransitionFade::kClear);
    EXPECT_FALSE(image->enabled());
    EXPECT_FALSE(fade->fading);
}

TEST_F(FadeWorld, FadeToTheCurrentColourEndsAtOnce) {
    fade->StartSequence(fade->FadeOut());
    EXPECT_FALSE(fade->fading);
    EXPECT_FALSE(image->enabled());
}

TEST(TransitionFade, ASecondFadeObjectDestroysItself) {
    testing_support::HeadlessWorld w;
    auto* first = w.Create("A")->AddComponent<TransitionFade>();
    engine::GameObject* second = w.Create("B");
    // The handle, unlike the raw pointer, can be tested after the object is gone.
    engine::Handle<engine::GameObject> secondHandle(second);
    second->AddComponent<TransitionFade>();
    w.Step();
    EXPECT_EQ(TransitionFade::Instance(), first);
    EXPECT_FALSE(secondHandle);
}

} // namespace
