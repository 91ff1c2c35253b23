/*
 * Records trigger callbacks as text lines and compares them with the lines that each change to the
 * scene should give. Objects built by Make carry a box and a TriggerLog writing into the fixture's
 * shared log; a world step finds the pairs and calls back, and Take hands over the lines and
 * empties the log for the next check. Enters and stays come with a step, whereas exits caused by
 * disabling, deactivating or destroying come at once. Boxes are one unit wide by default, so two
 * on the x axis overlap while their centres are less than 1 apart.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Runtime.h"
#include "physics/BoxCollider.h"
#include "physics/SphereCollider.h"
#include "PhysicsTestWorld.h"

using namespace engine;

namespace {

// Writes "<object>:<phase>:<other object>" for every trigger callback it gets.
class TriggerLog : public Component {
public:
    // Not owned. It must be set before the first callback, since Note writes through it without a
    // check.
    std::vector<std::string>* log = nullptr;
    // Optional hook that lets a test act on the scene from inside the enter callback.
    std::function<void(Collider&)> onEnter;

protected:
    // The line is written before the hook runs, because the hook may destroy either object and
    // Note reads both names.
    void OnTriggerEnter(Collider& other) override {
        Note("enter", other);
        if (onEnter) onEnter(other);
    }
    void OnTriggerStay(Collider& other) override { Note("stay", other); }
    void OnTriggerExit(Collider& other) override { Note("exit", other); }

private:
    void Note(const char* phase, Collider& other) {
        log->push_back(gameObject().name() + ":" + phase + ":" + other.gameObject().name());
    }
};

struct Triggers : ::testing::Test {
    physics_test::PhysicsTestWorld w;
    std::vector<std::string> log;

    // Adds the logger to solids as well as triggers, so both sides of a pair can be heard. The log
    // pointer is set here, before any step can call back.
    GameObject* Make(const char* name, Vec3 at, bool trigger) {
        GameObject* o = w.world.Create(name);
        o->transform().SetPosition(at);
        o->AddComponent<BoxCollider>()->isTrigger = trigger;
        o->AddComponent<TriggerLog>()->log = &log;
        return o;
    }
    // Leaves the log empty, so each check sees just the lines written since the previous call.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

using Lines = std::vector<std::string>;

// Which collider of a pair hears first depends on the order their slots were reused in.
Lines Sorted(Lines lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

TEST_F(Triggers, EnterOnceStayEachStepExitWhenApart) {
    Make("Zone", {0, 0, 0}, true);
    GameObject* mover = Make("Mover", {5, 0, 0}, false);
    w.world.Step();
    EXPECT_TRUE(Take().empty());

    // The zone spans -0.5 to 0.5 and the mover now 0 to 1. The step that finds the overlap gives
    // an enter to each side and no stay.
    mover->transform().SetPosition({0.5f, 0, 0});
    w.world.Step();
    EXPECT_EQ(Take(), (Lines{"Zone:enter:Mover", "Mover:enter:Zone"}));
    // Two steps give two rounds of stays, which shows that a stay is sent per step and not per
    // frame of change.
    w.world.Step(2);
    EXPECT_EQ(Take(), (Lines{"Zone:stay:Mover", "Mover:stay:Zone", "Zone:stay:Mover", "Mover:stay:Zone"}));
    mover->transform().SetPosition({5, 0, 0});
    w.world.Step();
    EXPECT_EQ(Take(), (Lines{"Zone:exit:Mover", "Mover:exit:Zone"}));
    w.world.Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(Triggers, TwoSolidsNeverTriggerAndMatrixCanSeparateLayers) {
    Make("A", {0, 0, 0}, false);
    Make("B", {0.5f, 0, 0}, false);
    w.world.Step();
    EXPECT_TRUE(Take().empty());
    GameObject* zone = Make("Zone", {0, 0, 0}, true);
    zone->SetLayer(3);
    // The zone overlaps both solids, but they are on layer 0 and it is on layer 3. The pair of
    // layers is switched off before the first step that could see the zone.
    w.physics.world().LayerCollisions().SetCollides(3, 0, false);
    w.world.Step();
    EXPECT_TRUE(Take().empty());
}

// Each case removes the mover in a different way, and the exits are read before any further step.
// When just the collider goes, the mover's logger is still there to hear its own exit; when the
// whole object is deactivated or destroyed, only the zone hears one.
TEST_F(Triggers, LeavingTheWorldEndsPairsAtOnce) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> leave;
        Lines expected;
    };
    const Case cases[] = {
        {"collider disabled", [](GameObject* o) { o->GetComponent<Collider>()->SetEnabled(false); },
         {"Zone:exit:Mover", "Mover:exit:Zone"}},
        {"object deactivated", [](GameObject* o) { o->SetActive(false); }, {"Zone:exit:Mover"}},
        {"object destroyed", [](GameObject* o) { Runtime::Destroy(o); }, {"Zone:exit:Mover"}},
        {"collider destroyed", [](GameObject* o) { Runtime::Destroy(o->GetComponent<Collider>()); },
         {"Zone:exit:Mover", "Mover:exit:Zone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Handles rather than raw pointers, because one case has already destroyed the mover by
        // the time the clean-up below reaches it.
        Handle<GameObject> zone = Make("Zone", {0, 0, 0}, true);
        Handle<GameObject> mover = Make("Mover", {0.5f, 0, 0}, false);
        w.world.Step();
        ASSERT_EQ(Take().size(), 2u);
        c.leave(mover.Get());
        EXPECT_EQ(Take(), c.expected);
        // The exits were told when the mover left, so the next step must not tell them again.
        w.world.Step();
        EXPECT_TRUE(Take().empty());
        Runtime::Destroy(zone.Get());
        Runtime::Destroy(mover.Get());
        w.world.Step();
        // Drops whatever the clean-up wrote, so that the next case starts with an empty log.
        Take();
    }
}

TEST_F(Triggers, ComingBackStartsAFreshPair) {
    Make("Zone", {0, 0, 0}, true);
    GameObject* mover = Make("Mover", {0.5f, 0, 0}, false);
    w.world.Step();
    Take();
    // Off and on again with no step between. The exit is sent straight away, to the zone alone,
    // and the return waits for the next step, where it counts as a new enter and not as a stay.
    mover->SetActive(false);
    mover->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"Zone:exit:Mover"}));
    w.world.Step();
    EXPECT_EQ(Take(), (Lines{"Zone:enter:Mover", "Mover:enter:Zone"}));
}

TEST_F(Triggers, DestroyingFromInsideACallbackIsSafe) {
    GameObject* zone = Make("Zone", {0, 0, 0}, true);
    Handle<GameObject> a = Make("A", {0.5f, 0, 0}, false);
    Make("B", {-0.5f, 0, 0}, false);
    // The zone removes whatever enters it, and then itself: nothing is told after its departure.
    zone->GetComponent<TriggerLog>()->onEnter = [&](Collider& other) {
        Runtime::Destroy(&other.gameObject());
        Runtime::Destroy(zone);
    };
    w.world.Step();
    const Lines lines = Take();
    // Only the first line is fixed, A having been made before B. Beyond that the test rules out
    // stays and any enter or exit told to B, and leaves other lines open.
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Zone:enter:A");
    for (const std::string& line : lines) EXPECT_EQ(line.find("stay"), std::string::npos) << line;
    // B's enter was still to come when the zone went, so B hears neither.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "B:enter:Zone"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "B:exit:Zone"), 0);
    // Nothing may be left over to be told in later steps, and the handle to A must have gone
    // empty.
    w.world.Step(2);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(a);
}

// Two triggers also form a pair, and each side hears one enter. The default radius is 0.5, so the
// spheres touch up to a distance of 1: 0.9 is inside and 1.1 is apart.
TEST_F(Triggers, TriggerSpheresMeetEachOtherOnce) {
    GameObject* a = w.world.Create("A");
    a->AddComponent<SphereCollider>()->isTrigger = true;
    a->AddComponent<TriggerLog>()->log = &log;
    GameObject* b = w.world.Create("B");
    b->transform().SetPosition({0.9f, 0, 0});
    b->AddComponent<SphereCollider>()->isTrigger = true;
    b->AddComponent<TriggerLog>()->log = &log;
    w.world.Step();
    EXPECT_EQ(Take(), (Lines{"A:enter:B", "B:enter:A"}));
    b->transform().SetPosition({1.1f, 0, 0});
    w.world.Step();
    EXPECT_EQ(Take(), (Lines{"A:exit:B", "B:exit:A"}));
}

// Pairs of colliders that did not change between two steps keep what the last step found; each kind
// of change must still be seen.
TEST_F(Triggers, StillPairsFollowEveryKindOfChange) {
    // Change must end the overlap and undo must restore it. Both receive the fixture and the two
    // objects as arguments, since the objects are made anew for each case.
    struct Case {
        const char* name;
        std::function<void(Triggers&, GameObject* zone, GameObject* box)> change, undo;
    };
    const Case cases[] = {
        {"layer matrix", [](Triggers& t, GameObject*, GameObject*) { t.w.physics.world().LayerCollisions().SetCollides(0, 0, false); },
         [](Triggers& t, GameObject*, GameObject*) { t.w.physics.world().LayerCollisions().SetCollides(0, 0, true); }},
        {"object layer", [](Triggers& t, GameObject* zone, GameObject*) {
             // Layers 0 and 3 stay separated after this case, as its undo only returns the zone to
             // layer 0. The later cases keep to layer 0 and are not affected.
             t.w.physics.world().LayerCollisions().SetCollides(0, 3, false);
             zone->SetLayer(3);
         },
         [](Triggers&, GameObject* zone, GameObject*) { zone->SetLayer(0); }},
        {"shape", [](Triggers&, GameObject* zone, GameObject*) { zone->GetComponent<BoxCollider>()->size = Vec3(0.1f); },
         [](Triggers&, GameObject* zone, GameObject*) { zone->GetComponent<BoxCollider>()->size = Vec3(1); }},
        {"trigger flag", [](Triggers&, GameObject* zone, GameObject*) { zone->GetComponent<BoxCollider>()->isTrigger = false; },
         [](Triggers&, GameObject* zone, GameObject*) { zone->GetComponent<BoxCollider>()->isTrigger = true; }},
        {"pose", [](Triggers&, GameObject*, GameObject* box) { box->transform().SetPosition({3, 0, 0}); },
         [](Triggers&, GameObject*, GameObject* box) { box->transform().SetPosition({0.9f, 0, 0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle<GameObject> zone = Make("Zone", {0, 0, 0}, true);
        Handle<GameObject> box = Make("Box", {0.9f, 0, 0}, false);
        w.world.Step(3);
        // Three steps give one enter and two stays for each of the two objects, six lines in all.
        // By then the pair has been still for two steps, so a kept result is what the change has
        // to overturn.
        ASSERT_EQ(Take().size(), 6u);
        c.change(*this, zone.Get(), box.Get());
        // The first step must send the exits and the second must add nothing. In the shape case,
        // for example, the zone shrinks to reach 0.05 while the box begins at 0.4.
        w.world.Step(2);
        EXPECT_EQ(Sorted(Take()), (Lines{"Box:exit:Zone", "Zone:exit:Box"}));
        c.undo(*this, zone.Get(), box.Get());
        w.world.Step();
        EXPECT_EQ(Sorted(Take()), (Lines{"Box:enter:Zone", "Zone:enter:Box"}));
        Runtime::Destroy(zone.Get());
        Runtime::Destroy(box.Get());
        w.world.Step();
        Take();
    }
}

// A trigger that nothing changing reaches keeps its pairs without a new look; one that something
// reaches looks again, and the still pairs stay as they were.
TEST_F(Triggers, StillPairsStayWhileOthersMoveElsewhereOrClose) {
    Make("Zone", {0, 0, 0}, true);
    Make("Box", {0.9f, 0, 0}, false);
    GameObject* mover = Make("Mover", {20, 0, 0}, false);
    w.world.Step();
    EXPECT_EQ(Sorted(Take()), (Lines{"Box:enter:Zone", "Zone:enter:Box"}));
    // The mover goes to x = 20, 21 and 22, never near the zone, and the still pair must go on
    // getting one stay per side in each step.
    for (int i = 0; i < 3; ++i) {
        mover->transform().SetPosition({20.0f + static_cast<float>(i), 0, 0}); // far away
        w.world.Step();
        EXPECT_EQ(Sorted(Take()), (Lines{"Box:stay:Zone", "Zone:stay:Box"}));
    }
    // At -0.9 the mover reaches to -0.4 and so overlaps the zone's edge at -0.5. The new pair
    // enters while the old one gets a stay, not a second enter.
    mover->transform().SetPosition({-0.9f, 0, 0}); // into the zone
    w.world.Step();
    EXPECT_EQ(Sorted(Take()), (Lines{"Box:stay:Zone", "Mover:enter:Zone", "Zone:enter:Mover", "Zone:stay:Box"}));
    mover->transform().SetPosition({-0.8f, 0, 0}); // moving, still inside
    w.world.Step();
    EXPECT_EQ(Sorted(Take()), (Lines{"Box:stay:Zone", "Mover:stay:Zone", "Zone:stay:Box", "Zone:stay:Mover"}));
}
