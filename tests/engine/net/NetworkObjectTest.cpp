/*
 * Checks how the session layer turns a template path into registered network objects. Instantiate
 * hands the path and pose to the function given to SetInstantiator, and the views in the returned
 * tree end up with ids and an owner; FindView then finds them by id until Destroy removes them.
 * TreeLoader plays the part of that function and builds its trees in the world's runtime. Objects
 * can be instantiated only inside a session, so the tests call EnterSession first.
 */
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "NetWorld.h"
#include "core/GameObject.h"
#include "core/Runtime.h"
#include "net/NetworkView.h"

using engine::GameObject;
using engine::NetworkView;
using engine::Quat;
using engine::Vec3;
using testing_support::NetWorld;

namespace {

// A stand-in for the template loader: a root with a view and two children, the second inactive.
struct TreeLoader {
    engine::Runtime* runtime;
    std::vector<std::string> paths;
    GameObject* operator()(std::string_view path, Vec3 position, Quat) {
        // Recorded ahead of the failure check, so an empty list proves that the loader was not
        // called at all.
        paths.emplace_back(path);
        if (path == "Missing") return nullptr;
        GameObject* root = runtime->CreateObject(std::string(path));
        root->transform().SetPosition(position);
        root->AddComponent<NetworkView>();
        runtime->CreateObject("Arm", root)->AddComponent<NetworkView>();
        GameObject* hidden = runtime->CreateObject("Hidden", root);
        // Deactivated before its view is added, so that view sits on an inactive object when the
        // ids are handed out.
        hidden->SetActive(false);
        hidden->AddComponent<NetworkView>();
        return root;
    }
};

// Passing true takes in inactive objects. Without it the view on "Hidden" would be left out and a
// tree would yield 2 views instead of 3.
std::vector<NetworkView*> Views(GameObject* root) {
    std::vector<NetworkView*> views;
    root->GetComponentsInChildren<NetworkView>(views, true);
    return views;
}

TEST(NetworkObjects, InstantiationGivesEveryViewOfTheTreeAUniqueIdAndAnOwner) {
    NetWorld w;
    w.net.SetPlayerName("Me");
    // The lambda below captures the shared pointer, so the loader it runs and the one whose paths
    // the test reads stay the same object, however often the lambda is copied.
    auto loader = std::make_shared<TreeLoader>(TreeLoader{&w.world.runtime(), {}});
    w.net.SetInstantiator([loader](std::string_view p, Vec3 v, Quat q) { return (*loader)(p, v, q); });
    w.EnterSession();
    GameObject* scene = w.world.Create("SceneManager");
    auto* sceneView = scene->AddComponent<NetworkView>();

    GameObject* player = w.net.Instantiate("Prefabs/Player", Vec3(0, -100, 0), Quat(1, 0, 0, 0));
    GameObject* shared = w.net.InstantiateSessionObject("Prefabs/Crate", Vec3(1, 0, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(player, nullptr);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(player->transform().position(), Vec3(0, -100, 0));
    EXPECT_THAT(loader->paths, testing::ElementsAre("Prefabs/Player", "Prefabs/Crate"));

    // The set drops repeats, so its size exposes a shared id: 1 scene view and 3 views in each of
    // the two trees must give 1 + 3 + 3 = 7.
    std::set<int> ids{sceneView->viewId()};
    for (NetworkView* v : Views(player)) {
        ids.insert(v->viewId());
        EXPECT_EQ(w.net.FindView(v->viewId()), v);
        EXPECT_EQ(v->owner().actorNumber, engine::Network::kLocalActorNumber);
        EXPECT_EQ(v->owner().nickName, "Me");
        EXPECT_TRUE(v->isMine());
        EXPECT_FALSE(v->isSessionObject());
    }
    for (NetworkView* v : Views(shared)) {
        ids.insert(v->viewId());
        EXPECT_TRUE(v->isSessionObject());
        EXPECT_FALSE(v->owner().IsValid());
        EXPECT_TRUE(v->isMine()) << "offline the local player is the session's master";
    }
    EXPECT_EQ(ids.size(), 7u) << "ids are unique";
    EXPECT_EQ(ids.count(0), 0u) << "every view has an id";
    EXPECT_TRUE(sceneView->isSessionObject());
}

TEST(NetworkObjects, DestroyingUnregistersEveryViewOfTheTree) {
    NetWorld w;
    w.net.SetInstantiator(TreeLoader{&w.world.runtime(), {}});
    w.EnterSession();
    GameObject* o = w.net.Instantiate("Prefabs/Thing", Vec3(0), Quat(1, 0, 0, 0));
    const int id = Views(o)[0]->viewId();
    const size_t before = w.net.viewCount();

    // The views are unregistered within this call, before any step: the count falls by 3, for the
    // root, "Arm" and the inactive "Hidden".
    w.net.Destroy(o);
    EXPECT_EQ(w.net.FindView(id), nullptr);
    EXPECT_EQ(w.net.viewCount(), before - 3);
    w.world.Step();
}

TEST(NetworkObjects, InstantiationFailuresReturnNothing) {
    NetWorld w;
    auto loader = std::make_shared<TreeLoader>(TreeLoader{&w.world.runtime(), {}});
    w.net.SetInstantiator([loader](std::string_view p, Vec3 v, Quat q) { return (*loader)(p, v, q); });

    w.world.ExpectError("cannot instantiate 'Prefabs/Early': not in a session");
    EXPECT_EQ(w.net.Instantiate("Prefabs/Early", Vec3(0), Quat(1, 0, 0, 0)), nullptr);
    EXPECT_TRUE(loader->paths.empty()) << "nothing is built outside a session";

    w.EnterSession();
    EXPECT_EQ(w.net.Instantiate("Missing", Vec3(0), Quat(1, 0, 0, 0)), nullptr);
    // Clears the loader while the session stays open, so the next call fails for want of a loader
    // and not of a session.
    w.net.SetInstantiator(nullptr);
    w.world.ExpectError("no template loader");
    EXPECT_EQ(w.net.Instantiate("Prefabs/X", Vec3(0), Quat(1, 0, 0, 0)), nullptr);
}

} // namespace
