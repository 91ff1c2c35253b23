/*
 * Installs a small content project with layer names and a scene list, then loads its scenes by
 * index and follows which objects survive the change. A second test feeds in bad layer files and
 * checks that the names stay as they were. Layer names are shared by the whole process, so both
 * tests hold a LayerRestore.
 */
#include <gtest/gtest.h>

#include "content/ContentProject.h"
#include "core/LayerNames.h"
#include "core/Runtime.h"
#include "engine/content/ContentFixture.h"

namespace testing_support {
namespace {

// Copies the layer names when made and puts them back when destroyed, which also happens when a
// failed ASSERT leaves the test early.
class LayerRestore {
public:
    ~LayerRestore() { engine::LayerNames::Set(saved_); }

private:
    std::array<std::string, engine::LayerNames::kCount> saved_ = engine::LayerNames::All();
};

TEST(ContentProject, ScenesLoadByBuildIndexAndReplaceAllButSurvivors) {
    HeadlessWorld world;
    LayerRestore restore;
    ContentFixture fx;
    fx.Write("Settings/Layers.json", R"({"layers": ["Default", "", "", "", "", "UI", "", "", "World"]})");
    fx.Write("Scenes/scenes.json", R"({"scenes": ["Scenes/Boot", "Scenes/Room"]})");
    fx.Write("Scenes/Boot.json", R"({"objects": [{"name": "Keeper"}, {"name": "Menu"}]})");
    fx.Write("Scenes/Room.json", R"({"objects": [
        {"name": "Floor", "layer": "World"},
        {"name": "Door", "components": [{"type": "Linker", "target": "Floor"}]}]})");
    ASSERT_TRUE(engine::ContentProject::Install(world.runtime(), fx.library));
    // World is the ninth entry of the list, so it gets index 8; the empty strings hold the places
    // between.
    EXPECT_EQ(engine::LayerNames::NameToLayer("World"), 8);
    ASSERT_EQ(world.runtime().scenes().size(), 2u);
    // The scene's name is the last part of its path, and its build index is its position in
    // scenes.json.
    EXPECT_EQ(world.runtime().scenes()[1].name, "Room");

    ASSERT_TRUE(world.runtime().LoadScene(0));
    engine::GameObject* keeper = world.runtime().Find("Keeper");
    ASSERT_NE(keeper, nullptr);
    engine::Runtime::DontDestroyOnLoad(keeper);

    auto op = world.runtime().LoadSceneAsync(1);
    // The load only begins to take effect in the next frame, so Step must run before the new
    // objects can be looked up.
    EXPECT_FALSE(op->isDone);
    world.Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(world.runtime().Find("Menu"), nullptr);
    EXPECT_NE(world.runtime().Find("Keeper"), nullptr);
    engine::GameObject* floor = world.runtime().Find("Floor");
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->layer(), 8);
    // Floor and Door are separate roots, so a reference in a scene can reach another top-level
    // object by name.
    EXPECT_EQ(world.runtime().Find("Door")->GetComponent<Linker>()->target.Get(), floor);
}

TEST(ContentProject, BadSettingsAreReportedAndLeaveTheLayersAlone) {
    HeadlessWorld world;
    LayerRestore restore;
    world.ExpectError("Layers.json");
    ContentFixture fx;
    const std::string before = engine::LayerNames::LayerToName(5);
    // The first file repeats a name and the second holds a number instead of a string; either
    // rejects the whole list.
    fx.Write("Settings/Layers.json", R"({"layers": ["Default", "A", "A"]})");
    EXPECT_FALSE(engine::ContentProject::LoadLayers(fx.root));
    fx.Write("Settings/Layers.json", R"({"layers": [1]})");
    EXPECT_FALSE(engine::ContentProject::LoadLayers(fx.root));
    EXPECT_EQ(engine::LayerNames::LayerToName(5), before);
    // One line for each failed load.
    EXPECT_EQ(world.logLines().size(), 2u);
}

} // namespace
} // namespace testing_support
