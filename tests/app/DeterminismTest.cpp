// Deterministic runs: the millisecond tick that reseeds the shared generator when a short id is made
// comes from game time, so the same moment of two runs gives the same id and the same draws after
// it; the state hash sees every field it is fed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StateHash.h"
#include "core/Time.h"
#include "math/Random.h"
#include "services/Util.h"
#include "support/HeadlessWorld.h"

namespace {

struct Draw {
    std::string id;
    int32_t tick = 0;
    int next = 0; // the generator's next draw after the id
};

Draw IdAt(double seconds, bool deterministic) {
    testing_support::HeadlessWorld world(1.0f / 30);
    world.runtime().SetDeterministic(deterministic);
    world.Advance(seconds);
    Draw d;
    d.tick = engine::Time::tickMilliseconds();
    d.id = Util::CreateShortId();
    d.next = engine::Random::Shared().Range(0, 1000000);
    return d;
}

TEST(Determinism, ShortIdsFollowGameTime) {
    const Draw a = IdAt(2.0, true);
    engine::Random::Shared().InitState(12345); // whatever happened in between
    const Draw b = IdAt(2.0, true);
    EXPECT_EQ(a.tick, b.tick);
    EXPECT_NEAR(a.tick, 2000, 40) << "milliseconds of game time";
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.next, b.next) << "the reseed carries on into later draws";
    EXPECT_TRUE(Util::IsValidShortId(a.id)) << a.id;
    const Draw later = IdAt(3.0, true);
    EXPECT_NE(later.tick, a.tick);
    // Without the switch the tick is the wall clock's, which no game time predicts.
    EXPECT_NE(IdAt(2.0, false).tick, a.tick);
}

TEST(Determinism, StateHashSeesEveryField) {
    const auto hash = [](std::vector<float> values) {
        StateHash h;
        for (float v : values) h.Add(v);
        return h.value();
    };
    const uint64_t base = hash({1, 2, 3});
    EXPECT_EQ(base, hash({1, 2, 3}));
    EXPECT_NE(base, hash({1, 2, 3.0001f}));
    EXPECT_NE(base, hash({2, 1, 3})) << "order matters";
    EXPECT_NE(base, hash({1, 2, 3, 0}));
    EXPECT_EQ(hash({0.0f}), hash({-0.0f}));
    StateHash h;
    EXPECT_EQ(h.Hex().size(), 16u);
}

} // namespace
