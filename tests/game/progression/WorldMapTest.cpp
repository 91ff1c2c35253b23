/*
 * Runs the world map menu frame by frame without a real display and checks what the player would
 * see and hear. The fixture builds a chain of three level nodes, and each test sets saved
 * progress, then calls Frame or Idle, which pass pointer input on and step the world. Saved
 * progress has to be in place before the first frame, because the controller opens the map there
 * and the bars take their starting values from it. LevelNode::firstSliderGo is static, so the
 * tests of a new best clear it to get the ordinary showing rather than the very first one.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "content/ContentProject.h"
#include "core/LayerNames.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "input/Input.h"
#include "input/InputState.h"
#include "math/Rotation.h"
#include "physics/BoxCollider.h"
#include "physics/PhysicsSystem.h"
#include "progression/WorldMapCharacter.h"
#include "render/CameraComponent.h"
#include "render/NullRenderer.h"
#include "render/RenderSystem.h"
#include "services/AnalyticsManager.h"
#include "game/ui/MenuWorld.h"

namespace {

using menu_world::MenuWorld;

// The map in miniature on top of the menus: two level nodes and the boss node in a row along x,
// a camera looking straight down on them, the map character, and a screen the pointer works on.
struct MapWorld : MenuWorld {
    static constexpr float kW = 1280, kH = 720;
    engine::InputState input;
    engine::NullRenderer renderer;
    // Takes renderer, so it has to stay declared after it: members are initialised in declaration
    // order. w comes from the base and exists already.
    engine::RenderSystem render{w.runtime(), renderer};
    engine::PhysicsSystem physics{w.runtime()};
    std::array<LevelNode*, 3> nodes{};
    WorldMapCharacter* character = nullptr;
    engine::CameraComponent* camera = nullptr;

    MapWorld() {
        // The layer names have to be loaded before NameToLayer looks up "WorldMap" below.
        engine::ContentProject::LoadLayers(BREACHLINE_SOURCE_DIR "/content");
        input.SetScreenSize({kW, kH});
        engine::Input::SetCurrent(&input);
        engine::GameObject* cam = w.Create("Camera");
        cam->transform().SetPosition({0, 20, 0});
        cam->transform().SetRotation(engine::Rotation::Euler(90, 0, 0));
        camera = cam->AddComponent<engine::CameraComponent>();
        render.SetMainCamera(camera);
        character = w.Create("Character")->AddComponent<WorldMapCharacter>();
        const int mapLayer = engine::LayerNames::NameToLayer("WorldMap");
        for (int i = 0; i < 3; ++i) {
            w.runtime().BeginBuild();
            engine::GameObject* o = w.Create("Node");
            o->SetLayer(mapLayer);
            // The nodes stand at x = -6, 0 and 6. With boxes 2 wide, 4 units of empty ground lie
            // between neighbours, so a pointer over one node cannot touch another.
            o->transform().SetPosition({-6.0f + 6.0f * i, 0, 0});
            o->AddComponent<engine::BoxCollider>()->size = engine::Vec3(2, 1, 2);
            LevelNode* n = o->AddComponent<LevelNode>();
            n->nodeId = i;
            n->bossNode = i == 2;
            n->progressSlider = engine::Handle<engine::GameObject>(w.Create("Bar", o));
            n->buttonTrans = engine::Handle<engine::GameObject>(w.Create("Button", o));
            n->characterSpot = engine::Handle<engine::GameObject>(w.Create("Spot", o));
            n->textPercent = engine::Handle<engine::Text>(w.Create("Percent", o)->AddComponent<engine::Text>());
            n->textLevelNum = engine::Handle<engine::Text>(w.Create("Number", o)->AddComponent<engine::Text>());
            n->newBestAnim = engine::Handle<ProgramAnim>(w.Create("NewBest", o)->AddComponent<ProgramAnim>());
            n->newBestSound.name = "new_best";
            n->unlockedLevelSound.name = "unlocked";
            nodes[static_cast<size_t>(i)] = n;
            w.runtime().EndBuild(o);
        }
        // Linked after the loop, since each node's successor has to exist first. Passing node 0
        // unlocks node 1 through this chain.
        nodes[0]->nextNode = engine::Handle<LevelNode>(nodes[1]);
        nodes[1]->nextNode = engine::Handle<LevelNode>(nodes[2]);
    }
    // Input holds a pointer to this fixture's own input state, which would dangle once the fixture
    // is gone.
    ~MapWorld() { engine::Input::SetCurrent(nullptr); }

    // One frame with a pointer action first (Down, Move, Up at a node's screen point).
    enum class Act { None, Down, Move, Up };
    // The pointer action has to fall between BeginFrame and EndFrame, before the world steps, so
    // that this very step sees it. Down, Move and Up all use finger 1, so calls in successive
    // frames form one gesture.
    void Frame(Act act = Act::None, int node = 0) {
        input.BeginFrame();
        const engine::Vec2 p = Screen(node);
        if (act == Act::Down) input.fingers().Down(1, p);
        if (act == Act::Move) input.fingers().Move(1, p);
        if (act == Act::Up) input.fingers().Up(1, p);
        input.EndFrame();
        w.Step();
    }
    // The screen point over a node; node -1 is empty ground.
    engine::Vec2 Screen(int node) const {
        // The ground point is 6 units from the row along z, while the boxes reach only 1 unit that
        // way, so no node is under it.
        const engine::Vec3 at = node < 0 ? engine::Vec3(0, 0, 6) : nodes[static_cast<size_t>(node)]->transform().position();
        return engine::Vec2(camera->WorldToScreenPoint(at));
    }
    // Runs one frame for each sixtieth of a second, so Idle(0.95) is about 57 frames. The tests
    // choose times a little before or after a change, not exactly on it.
    void Idle(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) Frame();
    }
    // The bar grows along its local z, from 0.1 when empty to 1.3 when full: 0.1 + 1.2 * progress.
    float BarScale(int node) const { return nodes[static_cast<size_t>(node)]->progressSlider->transform().localScale().z; }
    // Counts since the last ClearRecentEvents, so a test clears the events before it relies on the
    // number.
    int Presses() const {
        int n = 0;
        for (const auto& e : AnalyticsManager::RecentEvents()) n += e.name == "pressedNodeButton";
        return n;
    }
};

TEST(WorldMap, TheFirstShowingAnimatesTheHighestBarFromZeroWithoutPassing) {
    MapWorld m;
    m.data.nodeProgress[0] = 0.4f;
    m.Frame(); // the controller opens the map
    EXPECT_FLOAT_EQ(m.BarScale(0), 0.1f) << "the bar starts at 0";
    m.Idle(0.95);
    EXPECT_FLOAT_EQ(m.BarScale(0), 0.1f) << "and waits a second";
    m.Idle(1.2);
    // About 2.15 seconds in, the wait and the fill are both over: 0.1 + 1.2 * 0.4 = 0.58.
    EXPECT_NEAR(m.BarScale(0), 0.1f + 1.2f * 0.4f, 1e-4f);
    EXPECT_EQ(m.nodes[0]->textPercent->text, "40 %");
    EXPECT_TRUE(m.sounds.empty());
    EXPECT_EQ(m.data.GetHighestLevel(), 0);
    // The first showing uses the flag up, so later showings do not start the bar from zero again.
    EXPECT_FALSE(LevelNode::firstSliderGo);
    // Labels count from 1, so the node with id 1 reads "2".
    EXPECT_EQ(m.nodes[1]->textLevelNum->text, "2");
    EXPECT_EQ(m.nodes[1]->textLevelNum->color, LevelNode::kLockedNumber);
    EXPECT_FALSE(m.nodes[1]->textPercent->gameObject().activeSelf());
}

TEST(WorldMap, ANewBestOfOneOverPointSixPassesTheLevelAndUnlocksTheNext) {
    MapWorld m;
    LevelNode::firstSliderGo = false;
    m.data.nodeProgress[0] = 0.6f;
    // The order matters: 0.6 is the saved best, and submitting 1.0 over it makes 0.6 the prior
    // progress that the bar starts from.
    ASSERT_TRUE(m.data.SubmitNodeProgress(0, 1.0f));
    m.Frame();
    // The first frame still shows the old best: 0.1 + 1.2 * 0.6 = 0.82.
    EXPECT_NEAR(m.BarScale(0), 0.1f + 1.2f * 0.6f, 1e-4f);
    EXPECT_EQ(m.nodes[0]->textPercent->text, "60 %");
    m.Idle(2.1);
    EXPECT_NEAR(m.BarScale(0), 1.3f, 1e-4f);
    EXPECT_EQ(m.nodes[0]->textPercent->text, "100 %");
    EXPECT_LT(m.nodes[0]->newBestAnim->t, 1.0f) << "the new-best animation plays";
    EXPECT_EQ(m.data.GetHighestLevel(), 1);
    // The prior progress is used up by the animation, so the same best is not celebrated twice.
    EXPECT_FALSE(m.data.ValidPriorProgress());
    // Passing a level plays only the unlock sound; the new-best sound is not added to it.
    ASSERT_EQ(m.sounds.size(), 1u);
    EXPECT_EQ(m.sounds[0].name, "unlocked");
    EXPECT_TRUE(m.nodes[1]->IsPlayable());
    EXPECT_TRUE(m.character->walking());
    // The label keeps its size for a second, then shrinks away over the next.
    const auto labelScale = [&m] { return m.nodes[0]->textPercent->transform().localScale().x; };
    m.Idle(0.8);
    EXPECT_EQ(labelScale(), 1.0f);
    m.Idle(0.6);
    EXPECT_GT(labelScale(), 0.0f);
    EXPECT_LT(labelScale(), 1.0f);
    m.Idle(0.7);
    EXPECT_EQ(labelScale(), 0.0f);
    // The character has walked to node 1's spot.
    m.Idle(2);
    EXPECT_FALSE(m.character->walking());
    EXPECT_NEAR(m.character->transform().position().x, m.nodes[1]->characterSpot->transform().position().x, 1e-3f);
}

TEST(WorldMap, ABestOfExactlyPointNineNineNineDoesNotPass) {
    MapWorld m;
    LevelNode::firstSliderGo = false;
    m.data.SubmitNodeProgress(0, 0.999f);
    m.Frame();
    m.Idle(2.2);
    EXPECT_EQ(m.data.GetHighestLevel(), 0);
    // 0.999 is still a new best, so its sound plays, but the level counts as passed only above
    // that value. The label rounds 99.9 to 100, so it cannot be used to tell whether a level was
    // passed.
    ASSERT_EQ(m.sounds.size(), 1u);
    EXPECT_EQ(m.sounds[0].name, "new_best");
    EXPECT_EQ(m.nodes[0]->textPercent->text, "100 %") << "rounded up";
}

TEST(WorldMap, ReleaseOverAPlayableNodeStartsItOnceAndSlidingOffDoesNot) {
    MapWorld m;
    m.Idle(1); // the map has opened
    ASSERT_TRUE(m.Get(MenuType::WORLD_MAP)->isOpen);
    // Opening the map may have left events behind; Presses should count from here.
    AnalyticsManager::ClearRecentEvents();
    auto* map = static_cast<MenuWorldMap*>(m.Get(MenuType::WORLD_MAP));

    // A locked node ignores a press and release.
    m.Frame(MapWorld::Act::Down, 1);
    m.Frame(MapWorld::Act::Up, 1);
    EXPECT_EQ(m.Presses(), 0);

    // Pressing node 0 holds its button down; sliding off onto the ground lets go without starting.
    m.Frame(MapWorld::Act::Down, 0);
    EXPECT_TRUE(m.nodes[0]->pressingButton);
    EXPECT_EQ(map->levelNode.Get(), m.nodes[0]);
    m.Frame(MapWorld::Act::Move, -1);
    EXPECT_FALSE(m.nodes[0]->pressingButton);
    EXPECT_FALSE(map->levelNode);
    m.Frame(MapWorld::Act::Up, -1);
    EXPECT_EQ(m.Presses(), 0);

    // Press and release over node 0: started once.
    m.Frame(MapWorld::Act::Down, 0);
    m.Frame(MapWorld::Act::Up, 0);
    EXPECT_EQ(m.Presses(), 1);
    EXPECT_FALSE(m.nodes[0]->pressingButton);
    EXPECT_EQ(m.menus->curMenuType, MenuType::LENGTH);
    // The level start follows a little after the release and reports this error, as the test world
    // has no such controller. The expectation has to be set before the idle time in which it
    // appears.
    m.w.ExpectError("No SinglePlayerGameController");
    m.Idle(0.6);
    EXPECT_EQ(m.Presses(), 1);
}

TEST(WorldMap, UnlockingTheBossNodeOpensTheFeedbackMenu) {
    MapWorld m;
    m.Idle(1);
    m.nodes[2]->UnlockLevel();
    // Together with the next wait this brackets the delay: the map is still showing 2.4 seconds
    // after the unlock, and the feedback menu is open by 2.6.
    m.Idle(2.4);
    EXPECT_EQ(m.menus->curMenuType, MenuType::WORLD_MAP);
    m.Idle(0.2);
    EXPECT_EQ(m.menus->curMenuType, MenuType::FEEDBACK);
    // Unlocking the boss node opens the feedback menu but does not make the node playable.
    EXPECT_FALSE(m.nodes[2]->IsPlayable());
}

// Turning the phone lays the map out anew: the character standing at a node's spot goes with it,
// after it has walked there as well as when it was put there.
TEST(WorldMap, TheCharacterMovesWithItsSpotWhenTheMapIsLaidOutAnew) {
    MapWorld m;
    m.Frame();
    const auto spot = [&m](int i) { return m.nodes[static_cast<size_t>(i)]->characterSpot->transform().position(); };
    m.character->MoveToSpotInstantly(m.nodes[0]->characterSpot.Get());
    m.Frame();
    // The spot is a child of the node, so moving the node moves the spot with it.
    m.nodes[0]->transform().SetPosition({-3, 0, 5});
    m.Frame();
    EXPECT_EQ(m.character->transform().position(), spot(0));

    m.character->MoveToSpotViaNav(m.nodes[1]->characterSpot.Get());
    m.Idle(4);
    ASSERT_FALSE(m.character->walking());
    // A walk may end slightly off the spot, so the test keeps the offset the character stopped at
    // and checks that the new layout preserves it.
    const engine::Vec3 stood = m.character->transform().position() - spot(1);
    m.nodes[1]->transform().SetPosition({2, 0, -4});
    m.Frame();
    EXPECT_LT(glm::length(m.character->transform().position() - spot(1) - stood), 1e-4f);
}

} // namespace
