/*
 * Builds object trees from JSON templates and checks the values, the references between objects,
 * nesting, caching and instances prepared in advance. Text goes in through LoadFromText or a file
 * in the fixture's scratch folder, and Instantiate turns the loaded template into live objects.
 * References are written as paths of object names and must end up pointing into the copy they
 * belong to, which is why several tests make two copies. Checker and Hooked record what their
 * hooks see, to show when hooks run relative to building, posing and waking the tree.
 */
#include <gtest/gtest.h>

#include "content/Template.h"
#include "core/GameObject.h"
#include "core/LayerNames.h"
#include "core/Runtime.h"
#include "engine/content/ContentFixture.h"
#include "math/Rotation.h"

namespace testing_support {
namespace {

using engine::GameObject;
using engine::Vec3;

// Every kind of value, a child tree and references between its objects.
constexpr const char* kTurret = R"({
  "name": "Turret", "layer": 3, "tag": "Enemy", "position": [1, 2, 3], "rotation": [0, 90, 0],
  "components": [
    {"type": "Gauge", "speed": 2.5, "hits": 3, "armed": true, "label": "T-1", "mood": "Angry",
     "offset": [0, 1, 0], "turn": [0, 180, 0], "tint": "#FF000080",
     "falloff": [[0, 1], {"time": 2, "value": 0}], "steps": [1, 2, 3],
     "waves": [{"count": 4}, {"count": 2, "delay": 1.5}], "spawn": "Prefabs/Bullet", "sound": "Shot"},
    {"type": "Linker", "target": "Body/Gun", "marker": "Body", "group": ["", "Body", "Body/Gun"]}
  ],
  "children": [
    {"name": "Body", "scale": [2, 2, 2], "components": [{"type": "Marker"}],
     "children": [{"name": "Gun", "active": false}]}
  ]
})";

TEST(Template, InstantiatesTheTreeWithEveryKindOfValue) {
    HeadlessWorld world;
    ContentFixture fx;
    // Must exist before the turret is loaded, because its spawn field names this template and a
    // missing one is an error.
    fx.Write("Prefabs/Bullet.json", R"({"name": "Bullet"})");
    ASSERT_NE(fx.library.LoadFromText("Prefabs/Turret", kTurret), nullptr);
    GameObject* turret = fx.library.Instantiate("Prefabs/Turret");
    ASSERT_NE(turret, nullptr);

    EXPECT_EQ(turret->name(), "Turret");
    EXPECT_EQ(turret->layer(), 3);
    EXPECT_EQ(turret->tag(), "Enemy");
    EXPECT_EQ(turret->transform().localPosition(), Vec3(1, 2, 3));
    // Compares by the angle between the two rotations, since the conversion from degrees leaves
    // rounding errors in the components.
    EXPECT_LT(engine::Rotation::Angle(turret->transform().localRotation(), engine::Rotation::Euler(0, 90, 0)), 1e-3f);

    auto* g = turret->GetComponent<Gauge>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->speed, 2.5f);
    EXPECT_EQ(g->hits, 3);
    EXPECT_TRUE(g->armed);
    EXPECT_EQ(g->label, "T-1");
    EXPECT_EQ(g->mood, Mood::Angry);
    EXPECT_EQ(g->offset, Vec3(0, 1, 0));
    EXPECT_NEAR(g->tint.r, 1.0f, 1e-6f);
    // The last two hex digits of #FF000080 are alpha: 80 is 128 out of 255.
    EXPECT_NEAR(g->tint.a, 128.0f / 255.0f, 1e-6f);
    // The curve's keys are written in both accepted forms, a [time, value] pair and an object with
    // named fields.
    EXPECT_FLOAT_EQ(g->falloff.Evaluate(2), 0.0f);
    EXPECT_FLOAT_EQ(g->falloff.Evaluate(0), 1.0f);
    EXPECT_EQ(g->steps, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(g->waves.size(), 2u);
    EXPECT_EQ(g->waves[0].count, 4);
    EXPECT_EQ(g->waves[0].delay, 0.5f); // unnamed fields keep their defaults
    EXPECT_EQ(g->waves[1].delay, 1.5f);
    ASSERT_NE(g->spawn.Get(), nullptr);
    EXPECT_EQ(g->spawn.Get()->path(), "Prefabs/Bullet");
    EXPECT_EQ(g->sound.name, "Shot");

    GameObject* body = turret->Find("Body");
    GameObject* gun = turret->Find("Body/Gun");
    ASSERT_NE(gun, nullptr);
    // Find on an object reaches inactive children, which the lookup of Body/Gun depends on.
    EXPECT_FALSE(gun->activeSelf());
    EXPECT_TRUE(body->activeInHierarchy());
    EXPECT_EQ(body->transform().localScale(), Vec3(2, 2, 2));

    auto* l = turret->GetComponent<Linker>();
    EXPECT_EQ(l->target.Get(), gun);
    // A handle to a component is written as the path of the object that carries it; the handle's
    // type picks the component.
    EXPECT_EQ(l->marker.Get(), body->GetComponent<Marker>());
    ASSERT_EQ(l->group.size(), 3u);
    // The empty path names the turret itself.
    EXPECT_EQ(l->group[0].Get(), turret);
    EXPECT_EQ(l->group[2].Get(), gun);

    // A second copy is its own tree: its references point into it, not into the first.
    GameObject* second = fx.library.Instantiate("Prefabs/Turret", Vec3(9, 0, 0), engine::Quat(1, 0, 0, 0));
    EXPECT_EQ(second->GetComponent<Linker>()->target.Get(), second->Find("Body/Gun"));
    // The position passed in replaces the template's own [1, 2, 3].
    EXPECT_EQ(second->transform().position(), Vec3(9, 0, 0));
    // Only the two turrets: loading Bullet for the spawn field made no object in the world.
    EXPECT_EQ(world.runtime().RootCount(), 2u);
}

// Hooks run once the tree is complete, so OnCreate already sees its references bound.
class Checker : public engine::Component {
public:
    engine::Handle<GameObject> target;
    bool sawTarget = false;
    static void Describe(engine::TypeBuilder<Checker>& t) { t.Field("target", &Checker::target); }

protected:
    // The hook can only record what it finds; the test reads the flag after Instantiate returns.
    void OnCreate() override { sawTarget = static_cast<bool>(target); }
};

TEST(Template, RecordsInAListReferToTheObjectsOfTheirOwnInstance) {
    HeadlessWorld world;
    ContentFixture fx;
    ASSERT_NE(fx.library.LoadFromText("Prefabs/Spawner", R"({
      "name": "Spawner",
      "components": [{"type": "Gauge", "waves": [{"count": 4, "at": "A"}, {"count": 2}, {"at": "B"}]}],
      "children": [{"name": "A"}, {"name": "B"}]
    })"), nullptr);
    // The second pass would fail if handles inside the list still pointed at the first copy's
    // objects.
    for (int copy = 0; copy < 2; ++copy) {
        GameObject* s = fx.library.Instantiate("Prefabs/Spawner");
        ASSERT_NE(s, nullptr);
        const Gauge* g = s->GetComponent<Gauge>();
        ASSERT_EQ(g->waves.size(), 3u);
        EXPECT_EQ(g->waves[0].count, 4);
        EXPECT_EQ(g->waves[0].at.Get(), s->Find("A"));
        // Without this, the line above would also pass with both sides null.
        EXPECT_NE(s->Find("A"), nullptr);
        // This record gives no "at", so its handle stays empty.
        EXPECT_FALSE(g->waves[1].at);
        EXPECT_EQ(g->waves[2].at->name(), "B");
        EXPECT_EQ(g->waves[2].at->parent(), s);
    }
}

TEST(Template, IsCachedAndHooksRunOnTheFinishedTree) {
    HeadlessWorld world;
    ContentFixture fx;
    // Has to come before the load, because an unknown component type makes the template fail.
    fx.registry.Register<Checker>("Checker");
    fx.Write("Prefabs/Probe.json",
             R"({"name": "Probe", "components": [{"type": "Checker", "target": "Child"}], "children": [{"name": "Child"}]})");
    const engine::Template* first = fx.library.Load("Prefabs/Probe");
    ASSERT_NE(first, nullptr);
    fx.Write("Prefabs/Probe.json", "not json at all"); // already cached: not read again
    // The file now holds text that cannot be parsed, so getting the same pointer back shows that
    // the cached template was used.
    EXPECT_EQ(fx.library.Load("Prefabs/Probe"), first);
    GameObject* probe = fx.library.Instantiate("Prefabs/Probe");
    EXPECT_TRUE(probe->GetComponent<Checker>()->sawTarget);
}

// Whole places Part twice. The keys beside "template" override the copied root, "set" changes
// single fields by component type, and "children" adds to the children Part already has. Left
// therefore has hits 7 and keeps speed 4 and layer 2, while Right keeps hits 1.
TEST(Template, NestedTemplatesCopyInWithOverrides) {
    HeadlessWorld world;
    ContentFixture fx;
    fx.Write("Prefabs/Part.json", R"({"name": "Part", "layer": 2,
        "components": [{"type": "Gauge", "speed": 4, "hits": 1}, {"type": "Linker", "target": "Tip"}],
        "children": [{"name": "Tip"}]})");
    fx.Write("Prefabs/Whole.json", R"({"name": "Whole", "children": [
        {"template": "Prefabs/Part", "name": "Left", "position": [-1, 0, 0], "set": {"Gauge": {"hits": 7}},
         "children": [{"name": "Extra", "components": [{"type": "Marker", "enabled": false}]}]},
        {"template": "Prefabs/Part", "name": "Right"}]})");
    GameObject* whole = fx.library.Instantiate("Prefabs/Whole");
    ASSERT_NE(whole, nullptr);
    GameObject* left = whole->Find("Left");
    GameObject* right = whole->Find("Right");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->layer(), 2);
    EXPECT_EQ(left->transform().localPosition(), Vec3(-1, 0, 0));
    EXPECT_EQ(left->GetComponent<Gauge>()->hits, 7);
    EXPECT_EQ(left->GetComponent<Gauge>()->speed, 4.0f);
    EXPECT_EQ(right->GetComponent<Gauge>()->hits, 1);
    // Part wrote this path as plain "Tip". It is resolved inside each nested copy, not from the
    // root of Whole.
    EXPECT_EQ(left->GetComponent<Linker>()->target.Get(), left->Find("Tip"));
    EXPECT_EQ(right->GetComponent<Linker>()->target.Get(), right->Find("Tip"));
    ASSERT_NE(left->Find("Extra"), nullptr);
    // "enabled" is a key of components in general: Marker describes no fields of its own.
    EXPECT_FALSE(left->Find("Extra")->GetComponent<Marker>()->enabled());
}

TEST(Template, LayersByName) {
    HeadlessWorld world;
    ContentFixture fx;
    auto saved = engine::LayerNames::All();
    auto names = saved;
    // The names belong to the whole process, so the test changes a copy and keeps the original to
    // put back.
    names[9] = "Obstacles";
    engine::LayerNames::Set(names);
    GameObject* o = nullptr;
    if (fx.library.LoadFromText("Prefabs/Rock", R"({"name": "Rock", "layer": "Obstacles"})"))
        o = fx.library.Instantiate("Prefabs/Rock");
    // Restored before the ASSERT below, which would return early and leave the changed names to
    // later tests.
    engine::LayerNames::Set(saved);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->layer(), 9);
}

} // namespace
} // namespace testing_support

namespace testing_support {
namespace {

// Counts its hooks, for instances made ahead of need.
class Hooked : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<Hooked>&) {}
    int creates = 0, enables = 0, starts = 0;
    // World position at the moment OnCreate ran, to tell an instance posed before its hooks from
    // one moved afterwards.
    engine::Vec3 createdAt{0.0f};

protected:
    void OnCreate() override {
        ++creates;
        createdAt = transform().position();
    }
    void OnEnable() override { ++enables; }
    void OnStart() override { ++starts; }
};

} // namespace

// Prepared instances are built ahead but must be indistinguishable from new ones once handed out:
// no hooks while waiting, then the usual order with the right parent and pose.
TEST(Template, PreparedInstancesSleepUntilHandedOutThenWakeAsNewOnes) {
    HeadlessWorld world;
    ContentFixture fx;
    fx.registry.Register<Hooked>("Hooked");
    const engine::Template* t =
        fx.library.LoadFromText("Prefabs/Sleeper", R"({"name": "Sleeper", "components": [{"type": "Hooked"}]})");
    ASSERT_NE(t, nullptr);
    fx.library.Prepare(t, 2);
    EXPECT_EQ(fx.library.PreparedCount(t), 2u);
    // Gives the waiting instances three frames in which a hook could wrongly run; the counts
    // checked after the handout would show it.
    world.Step(3);

    GameObject* parent = world.Create("Parent");
    GameObject* a = fx.library.Instantiate("Prefabs/Sleeper", Vec3(4, 0, 0), engine::Rotation::Identity(), parent);
    ASSERT_NE(a, nullptr);
    auto* hooks = a->GetComponent<Hooked>();
    EXPECT_EQ(fx.library.PreparedCount(t), 1u);
    EXPECT_EQ(a->parent(), parent);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(hooks->creates, 1) << "created when handed out, not when prepared";
    EXPECT_EQ(hooks->enables, 1);
    EXPECT_EQ(hooks->createdAt, Vec3(4, 0, 0)) << "posed before its hooks run";
    // OnStart waits for the next frame, as it does for an object made just now.
    EXPECT_EQ(hooks->starts, 0);
    world.Step();
    EXPECT_EQ(hooks->starts, 1);

    // The second is handed out too; then new ones are made, and prepared ones lost with their
    // holder are passed over.
    EXPECT_NE(fx.library.Instantiate(*t), a);
    EXPECT_EQ(fx.library.PreparedCount(t), 0u);
    fx.library.Prepare(t, 1);
    GameObject* holder = nullptr; // inactive, so not found by name
    // The roots are handed over as const; the cast is needed because Destroy takes a pointer that
    // is not const.
    world.runtime().ForEachRoot([&](const GameObject& o) {
        if (o.name() == "PreparedInstances") holder = const_cast<GameObject*>(&o);
    });
    ASSERT_NE(holder, nullptr);
    // Takes the waiting instance with it, as that is a child of the holder.
    engine::Runtime::Destroy(holder);
    // Runs the frame out so that the memory is really freed, and the library must notice the loss
    // without touching the old object.
    world.Step();
    EXPECT_EQ(fx.library.PreparedCount(t), 0u);
    GameObject* fresh = fx.library.Instantiate(*t);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetComponent<Hooked>()->creates, 1);
}

} // namespace testing_support
