/*
 * Checks the helpers that search and change a tree of game objects: by name, by layer, upwards to
 * the root, and across the components of a subtree. Most tests build the same small Tree and
 * compare full paths, because names such as Target and Dup occur more than once in it. The
 * expected order of the results is part of what is checked.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/Component.h"
#include "core/GameObject.h"
#include "services/Util.h"
#include "support/HeadlessWorld.h"

using engine::GameObject;
using testing::ElementsAre;

namespace {

std::string PathOf(const GameObject* o) {
    if (!o) return "<none>";
    std::string path = o->name();
    for (const GameObject* p = o->parent(); p; p = p->parent())
        path = p->name() + "/" + path;
    return path;
}

// Keeps the order of the objects, which the layer tests depend on.
std::vector<std::string> Paths(const std::vector<GameObject*>& objects) {
    std::vector<std::string> out;
    for (const GameObject* o : objects)
        out.push_back(PathOf(o));
    return out;
}

// root (layer 5)
//   A
//     A1 (5)
//       Target (5)
//       Dup
//     A2
//   B (5)
//     Target (5)
//   Dup
struct Tree {
    // Creation order is also child order, so A is searched before B and the Dup directly under the
    // root comes last.
    explicit Tree(testing_support::HeadlessWorld& w) {
        root = w.Create("root");
        GameObject* a = w.Create("A", root);
        a1 = w.Create("A1", a);
        deepTarget = w.Create("Target", a1);
        w.Create("Dup", a1);
        w.Create("A2", a);
        GameObject* b = w.Create("B", root);
        w.Create("Target", b);
        w.Create("Dup", root);
        // b->child(0) is the Target under B. A, A2 and both Dups are left out, so a search for
        // layer 5 has to pass through A, which does not match, to reach A1.
        for (GameObject* o : {root, a1, deepTarget, b, b->child(0)})
            o->SetLayer(5);
    }
    GameObject* root;
    GameObject* a1;
    GameObject* deepTarget;
};

// FindChildRecursive tests the starting object too, so "root" finds itself; FindDeepChild looks
// only below it.
TEST(Hierarchy, SearchesByName) {
    testing_support::HeadlessWorld world;
    Tree t(world);
    struct Case {
        const char* name;
        const char* recursive; // FindChildRecursive from the root
        const char* deep;      // FindDeepChild from the root
    };
    for (Case c : {
             Case{"Target", "root/A/A1/Target", "root/A/A1/Target"},
             // A direct child wins for FindDeepChild; FindChildRecursive goes depth first.
             Case{"Dup", "root/A/A1/Dup", "root/Dup"},
             Case{"root", "root", "<none>"},
             Case{"A1/Target", "<none>", "root/A/A1/Target"}, // only FindDeepChild reads paths
             Case{"B/Target", "<none>", "root/B/Target"},
             Case{"Missing", "<none>", "<none>"},
         }) {
        EXPECT_EQ(PathOf(Util::FindChildRecursive(t.root, c.name)), c.recursive) << c.name;
        EXPECT_EQ(PathOf(Util::FindDeepChild(t.root, c.name)), c.deep) << c.name;
    }
    EXPECT_EQ(Util::FindChildRecursive(nullptr, "A"), nullptr);
    EXPECT_EQ(Util::FindDeepChild(nullptr, "A"), nullptr);
}

TEST(Hierarchy, FindChildrenInLayerIsDepthFirstAndLeavesOutTheObjectItself) {
    testing_support::HeadlessWorld world;
    Tree t(world);
    // The root is on layer 5 but appears once in the result, from this first entry and not from
    // the search.
    std::vector<GameObject*> found{t.root}; // appended to, not replaced
    Util::FindChildrenInLayer(t.root, 5, found);
    EXPECT_THAT(Paths(found),
                ElementsAre("root", "root/A/A1", "root/A/A1/Target", "root/B", "root/B/Target"));
    found.clear();
    Util::FindChildrenInLayer(t.root, 9, found);
    EXPECT_TRUE(found.empty());
}

// Everything under A moves to layer 7, whatever layer it had before, while the parent and the
// sibling B stay on 5.
TEST(Hierarchy, SetLayerRecursivelyCoversTheSubtreeOnly) {
    testing_support::HeadlessWorld world;
    Tree t(world);
    GameObject* a = t.root->Find("A");
    Util::SetLayerRecursively(a, 7);
    std::vector<GameObject*> inSeven;
    Util::FindChildrenInLayer(t.root, 7, inSeven);
    EXPECT_THAT(Paths(inSeven),
                ElementsAre("root/A", "root/A/A1", "root/A/A1/Target", "root/A/A1/Dup", "root/A/A2"));
    EXPECT_EQ(t.root->layer(), 5);
    EXPECT_EQ(t.root->Find("B")->layer(), 5);

    world.ExpectError("outside 0..31");
    // 32 is just past the last layer. The call is refused as a whole, so A keeps layer 7.
    Util::SetLayerRecursively(a, 32);
    EXPECT_EQ(a->layer(), 7);
    EXPECT_EQ(world.logLines().size(), 1u) << "one error for the whole subtree";
}

// An object without a parent is its own topmost parent.
TEST(Hierarchy, TopmostParent) {
    testing_support::HeadlessWorld world;
    Tree t(world);
    EXPECT_EQ(Util::FindTopmostParent(t.deepTarget), t.root);
    EXPECT_EQ(Util::FindTopmostParent(t.root), t.root);
    EXPECT_EQ(Util::FindTopmostParent(nullptr), nullptr);
}

// A minimal component with a bounds member, which is what the template needs. It starts with
// values that differ from the expected ones, so an untouched mesh would fail.
struct FakeMesh : engine::Component {
    engine::Bounds bounds{engine::Vec3(1.0f), engine::Vec3(2.0f)};
};

TEST(Hierarchy, MaximizeBoundsReachesInactiveMeshes) {
    testing_support::HeadlessWorld world;
    Tree t(world);
    auto* own = t.root->AddComponent<FakeMesh>();
    auto* hidden = t.deepTarget->AddComponent<FakeMesh>();
    // Switching A1 off makes the Target below it inactive in the hierarchy; its mesh must still be
    // changed.
    t.a1->SetActive(false);
    Util::MaximizeBoundsForAR<FakeMesh>(t.root);
    for (const FakeMesh* m : {own, hidden}) {
        EXPECT_EQ(m->bounds.Center(), engine::Vec3(0.0f));
        EXPECT_EQ(m->bounds.Size(), engine::Vec3(10000.0f));
    }
}

} // namespace
