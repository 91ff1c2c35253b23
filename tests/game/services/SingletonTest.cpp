/*
 * Checks the rule that the first live instance of a singleton type stays registered and a later
 * one takes its own object down with it. The tests add components to objects in a headless world
 * and compare Instance() with the pointer AddComponent returned. Manager counts its creation hook,
 * which tells a registered instance from a refused one.
 */
#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "net/NetworkView.h"
#include "services/NetworkedSingleton.h"
#include "services/Singleton.h"
#include "support/HeadlessWorld.h"

namespace {

using engine::GameObject;
using engine::Runtime;
using testing_support::HeadlessWorld;

class Manager : public Singleton<Manager> {
public:
    int created = 0;

protected:
    void OnSingletonCreate() override { ++created; }
};

class OtherManager : public Singleton<OtherManager> {};

class Controller : public NetworkedSingleton<Controller> {};

TEST(Singleton, SecondInstanceDestroysItsOwnObjectAndTheFirstStays) {
    HeadlessWorld world;
    GameObject* first = world.Create("First");
    auto* m = first->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), m);
    EXPECT_EQ(m->created, 1);

    GameObject* second = world.Create("Second");
    second->AddComponent<OtherManager>(); // another type is not affected
    auto* newcomer = second->AddComponent<Manager>();
    // The newcomer's object is dead as soon as AddComponent returns; looking it up by name is
    // checked after a Step.
    EXPECT_FALSE(second->IsAlive());
    EXPECT_EQ(newcomer->created, 0);
    EXPECT_EQ(Manager::Instance(), m);
    world.Step();
    EXPECT_EQ(world.runtime().Find("Second"), nullptr);
    EXPECT_EQ(OtherManager::Instance(), nullptr); // it went with the newcomer's object

    // Destroying the holder empties the slot at once, with no Step between, so the third object
    // can register straight away.
    Runtime::Destroy(first);
    EXPECT_EQ(Manager::Instance(), nullptr);
    auto* replacement = world.Create("Third")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), replacement);
}

TEST(Singleton, InactiveObjectRegistersAtFirstActivationAndCanSurviveLoads) {
    HeadlessWorld world;
    world.runtime().SetScenes({{0, "A", ""}, {1, "B", ""}});
    world.runtime().SetSceneLoader([](Runtime&, const engine::SceneInfo&) { return true; });
    GameObject* o = world.Create("Keeper");
    // Deactivated before the component is added: on an active object, registration happens inside
    // AddComponent.
    o->SetActive(false);
    auto* m = o->AddComponent<Manager>();
    // Set while the object is still inactive, so the flag is already true when the component
    // registers.
    m->dontDestroyOnLoad = true;
    EXPECT_EQ(Manager::Instance(), nullptr);
    o->SetActive(true);
    EXPECT_EQ(Manager::Instance(), m);
    ASSERT_TRUE(world.runtime().LoadScene(1));
    world.Step();
    EXPECT_EQ(Manager::Instance(), m);
    EXPECT_TRUE(o->IsAlive());
}

TEST(Singleton, NetworkedSingletonFollowsTheSameRuleAndFindsItsView) {
    HeadlessWorld world;
    GameObject* o = world.Create("Controller");
    auto* view = o->AddComponent<engine::NetworkView>();
    auto* c = o->AddComponent<Controller>();
    EXPECT_EQ(Controller::Instance(), c);
    EXPECT_EQ(c->networkView(), view);
    GameObject* again = world.Create("Again");
    again->AddComponent<Controller>();
    EXPECT_FALSE(again->IsAlive());
}

} // namespace
