#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/Component.h"
#include "core/Time.h"
#include "services/Util.h"
#include "services/WaitPool.h"
#include "support/HeadlessWorld.h"

using engine::WaitKind;

namespace {

TEST(WaitPool, RoundsToTheStepWithHalvesToEvenAndKeepsShortWaitsExact) {
    struct Case {
        float seconds, round, waits;
        bool pooled;
    };
    const float nan = std::nanf("");
    for (Case c : {
             Case{1.25f, 0.5f, 1.0f, true}, // 2.5 steps -> 2
             Case{1.75f, 0.5f, 2.0f, true}, // 3.5 steps -> 4
             Case{0.74f, 0.5f, 0.5f, true}, Case{0.76f, 0.5f, 1.0f, true}, Case{2.34f, 0.1f, 2.3f, true},
             Case{1.4f, 1.0f, 1.0f, true}, Case{2.5f, 1.0f, 2.0f, true}, Case{3.5f, 1.0f, 4.0f, true},
             Case{1.0f, 0.01f, 1.0f, true},    // step raised to 0.1
             Case{0.05f, 0.01f, 0.05f, false}, // below the raised step: exact
             Case{0.05f, 0.1f, 0.05f, false}, Case{0.3f, 0.5f, 0.3f, false}, Case{0.7f, 1.0f, 0.7f, false},
             Case{1.0f, nan, 1.0f, true}, // a NaN step counts as the minimum
             Case{nan, 0.5f, 0.5f, true}, // a NaN time keys the shortest wait
         }) {
        WaitPool pool;
        const PooledWait w = pool.WaitForSeconds(c.seconds, c.round);
        EXPECT_EQ(w.kind(), WaitKind::Seconds);
        EXPECT_NEAR(w.seconds(), c.waits, 1e-5f) << c.seconds << " / " << c.round;
        EXPECT_EQ(w.pooled(), c.pooled) << c.seconds << " / " << c.round;
        EXPECT_EQ(pool.pooledCount(), c.pooled ? 1u : 0u);
        EXPECT_EQ(pool.requestCount(), c.pooled ? 1 : 0);
    }
}

TEST(WaitPool, SameRoundedDurationSharesOneWaitObject) {
    WaitPool pool;
    const PooledWait a = pool.WaitForSeconds(2.31f, 0.1f);
    const PooledWait b = pool.WaitForSeconds(2.34f, 0.1f);
    const PooledWait c = pool.WaitForSeconds(2.36f, 0.1f);
    EXPECT_TRUE(a.SameObject(b));
    EXPECT_FALSE(a.SameObject(c));
    EXPECT_EQ(pool.UseCount(WaitPool::Key(2.3f, 0.1f)), 2);
    EXPECT_EQ(pool.pooledCount(), 2u);

    // A repeated NaN request must not pile up entries nobody can find again.
    for (int i = 0; i < 5; ++i)
        pool.WaitForSeconds(std::nanf(""), 1.0f);
    EXPECT_EQ(pool.pooledCount(), 3u);

    const PooledWait u1 = pool.WaitForSeconds(0.05f, 0.1f), u2 = pool.WaitForSeconds(0.05f, 0.1f);
    EXPECT_FALSE(u1.SameObject(u2));
}

// Requests `uses` times each of the whole-second durations first..last (round 1), round-robin so
// that the most used durations are asked for last.
void Request(WaitPool& pool, int first, int last, int uses) {
    for (int u = 0; u < uses; ++u)
        for (int s = first; s <= last; ++s)
            pool.WaitForSeconds(static_cast<float>(s), 1.0f);
}

TEST(WaitPool, PruneDropsTheLeastUsedHalfEveryThousandRequests) {
    WaitPool pool;
    Request(pool, 1, 100, 1);   // 100 requests, each duration once
    Request(pool, 51, 100, 19); // 950 requests
    ASSERT_EQ(pool.requestCount(), 1050);
    // The prune ran at request 1000: of the 100 durations the 50 used once went.
    EXPECT_EQ(pool.pooledCount(), 50u);
    EXPECT_FALSE(pool.Holds(1.0f));
    EXPECT_FALSE(pool.Holds(50.0f));
    EXPECT_TRUE(pool.Holds(51.0f));
    EXPECT_TRUE(pool.Holds(100.0f));
    EXPECT_EQ(pool.UseCount(1.0f), 1); // counts are kept
}

TEST(WaitPool, PruneNeedsSixtyPooledWaitsAndRemovesAtMostSixty) {
    struct Case {
        int durations; // each requested once, then the last one until request 1000
        size_t pooledAfter;
    };
    for (Case c : {Case{59, 59}, Case{60, 30}, Case{200, 140}}) {
        WaitPool pool;
        Request(pool, 1, c.durations, 1);
        while (pool.requestCount() < 999)
            pool.WaitForSeconds(static_cast<float>(c.durations), 1.0f);
        EXPECT_EQ(pool.pooledCount(), static_cast<size_t>(c.durations)) << "no prune before request 1000";
        pool.WaitForSeconds(static_cast<float>(c.durations), 1.0f);
        EXPECT_EQ(pool.pooledCount(), c.pooledAfter) << c.durations;
        EXPECT_TRUE(pool.Holds(static_cast<float>(c.durations)));
    }
}

TEST(WaitPool, TheRequestedWaitSurvivesThePruneAndEarlierHoldersKeepTheirs) {
    WaitPool pool;
    const PooledWait early = pool.WaitForSeconds(1.0f, 1.0f);
    Request(pool, 2, 99, 10);   // 980 requests: durations 2..99 used 10 times
    Request(pool, 101, 118, 1); // 18 used once -> 999 requests in all
    ASSERT_EQ(pool.requestCount(), 999);
    const PooledWait last =
        pool.WaitForSeconds(100.0f, 1.0f); // request 1000, used once: among the least used
    // 118 durations: the 59 least used go (1, 101..118, 100 and 39 of the rest); 100 is put back.
    EXPECT_EQ(pool.pooledCount(), 118u - 59u + 1u);
    EXPECT_TRUE(pool.Holds(100.0f));
    EXPECT_TRUE(pool.WaitForSeconds(100.0f, 1.0f).SameObject(last));
    EXPECT_FALSE(pool.Holds(1.0f));
    EXPECT_FALSE(pool.Holds(101.0f));

    // A wait pruned from the pool stays valid for whoever still holds it; asking again makes a new one.
    EXPECT_EQ(early.seconds(), 1.0f);
    EXPECT_FALSE(pool.WaitForSeconds(1.0f, 1.0f).SameObject(early));
}

TEST(WaitPool, ProcessWideWaitsAreShared) {
    EXPECT_TRUE(Util::WaitForSeconds(7.3f, 0.5f).SameObject(Util::WaitForSeconds(7.4f, 0.5f)));
    EXPECT_TRUE(Util::WaitForEndOfFrame().SameObject(Util::WaitForEndOfFrame()));
    EXPECT_EQ(Util::WaitForEndOfFrame().kind(), WaitKind::EndOfFrame);
    EXPECT_EQ(Util::WaitForFixedUpdate().kind(), WaitKind::PhysicsStep);
    EXPECT_TRUE(Util::WaitForFixedUpdate().SameObject(Util::WaitForFixedUpdate()));
}

class Host : public engine::Component {};

engine::Sequence WaitRounded(float seconds, float round, std::vector<double>& resumedAt) {
    co_await Util::WaitForSeconds(seconds, round);
    resumedAt.push_back(engine::Time::time());
    co_await Util::WaitForEndOfFrame();
    resumedAt.push_back(engine::Time::time());
}

TEST(WaitPool, SequencesAwaitPooledWaitsForTheRoundedTime) {
    testing_support::HeadlessWorld world(0.1f);
    std::vector<double> resumedAt;
    world.Create()->AddComponent<Host>()->StartSequence(WaitRounded(1.25f, 0.5f, resumedAt)); // waits 1.0 s
    world.Step(9);
    EXPECT_TRUE(resumedAt.empty());
    world.Step();
    ASSERT_EQ(resumedAt.size(), 2u); // the end-of-frame wait resumes within the same frame
    EXPECT_NEAR(resumedAt[0], 1.0, 1e-6);
    EXPECT_EQ(resumedAt[1], resumedAt[0]);
}

} // namespace
