// The shipped grunt, its shot and the health bars, as the content builds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "EnemyTestWorld.h"
#include "animation/AnimationController.h"
#include "content/ContentProject.h"
#include "enemies/BossUI.h"
#include "enemies/EnemyProjectile.h"
#include "enemies/EnemyUI.h"
#include "enemies/GruntAI.h"
#include "enemies/GruntAIController.h"
#include "effects/SoundManager.h"
#include "physics/BoxCollider.h"

namespace {

using enemies_test::EnemyTestWorld;

// Counts the events on one state that call "Attack" with the string "shoot". The first layer
// holding the state decides, and later layers are not looked at. A state without such events gives
// 0, while a state found in no layer gives -1, so a renamed state can't be mistaken for a silent
// one.
int ShootEvents(const engine::AnimatorControllerDef& def, std::string_view state) {
    for (const engine::AnimLayerDef& layer : def.layers) {
        const int i = layer.FindState(state);
        if (i < 0) continue;
        int n = 0;
        for (const engine::AnimEventDef& e : layer.states[static_cast<size_t>(i)].events)
            n += e.function == "Attack" && e.stringParameter == "shoot";
        return n;
    }
    return -1;
}

// Every enemy body in the content sounds when hurt, when dying and on a critical hit, with clips
// that exist.
TEST(EnemyContentTest, EveryKindHasItsHurtDeathAndCriticalHitSounds) {
    namespace fs = std::filesystem;
    const fs::path root = enemies_test::ContentRoot();
    // A key missing from the component arrives here as a null value, which is not a string, so the
    // check fails as an ordinary expectation instead of throwing from get.
    const auto clip = [&](const nlohmann::json& name) {
        return name.is_string() && fs::exists(root / "sounds" / (name.get<std::string>() + ".json"));
    };
    int bodies = 0;
    for (const fs::directory_entry& file : fs::directory_iterator(root / "Prefabs/SinglePlayer/Enemies")) {
        std::ifstream in(file.path());
        // With exceptions turned off, broken JSON comes back as a discarded value, and the
        // assertion after it names the file.
        const nlohmann::json t = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(t.is_discarded()) << file.path();
        for (const nlohmann::json& c : t.value("components", nlohmann::json::array())) {
            const std::string type = c.value("type", "");
            // Bodies are picked by the last two letters of the type: "GruntAI" passes,
            // "GruntAIController" ends in "er" and is skipped. The length test must come first,
            // since size() - 2 would wrap around on a shorter name.
            if (type.size() < 2 || type.compare(type.size() - 2, 2, "AI") != 0) continue;
            SCOPED_TRACE(file.path().filename().string());
            ++bodies;
            EXPECT_TRUE(clip(c.value("hurtSound", nlohmann::json()))) << "hurtSound";
            EXPECT_TRUE(clip(c.value("critHitSound", nlohmann::json()))) << "critHitSound";
            const nlohmann::json deaths = c.value("deathSounds", nlohmann::json::array());
            // The loop below checks nothing when the list is empty, so an empty or missing list
            // has to fail here.
            EXPECT_FALSE(deaths.empty()) << "deathSounds";
            for (const nlohmann::json& d : deaths) EXPECT_TRUE(clip(d)) << d;
        }
    }
    // Keeps the test from passing when the folder or the type filter yields too little. The count
    // is of matching components, not of files.
    EXPECT_GE(bodies, 7);
}

TEST(GruntContentTest, ACriticalHitSoundsFlatAndAPlainOneDoesNot) {
    EnemyTestWorld t;
    engine::GameObject* obj = t.Instantiate("Prefabs/SinglePlayer/Enemies/Grunt");
    ASSERT_NE(obj, nullptr);
    t.world.Step();
    std::vector<SoundManager::Played> sounds;
    // Recording starts after the first step, so sounds made while the grunt spawns stay out of the
    // list.
    SoundManager::RecordPlays(&sounds);
    auto* body = obj->GetComponent<GruntAI>();
    const engine::NetPlayer local{1, "local", "u1"};
    // The two hits differ only in the last argument, so a difference in sound can come only from
    // the critical flag.
    body->Damage(local, 1, false);
    body->Damage(local, 1, true);
    // The recorder was given a pointer to a local vector, so it has to be cleared before that
    // vector goes out of scope.
    SoundManager::RecordPlays(nullptr);
    int crits = 0;
    for (const SoundManager::Played& p : sounds)
        if (p.name == "crit_hit") {
            ++crits;
            EXPECT_FALSE(p.positional);
            EXPECT_FLOAT_EQ(p.volume, 1.0f);
        }
    // Zero would mean the critical hit was silent, two that the plain hit sounded it as well.
    EXPECT_EQ(crits, 1);
}

TEST(GruntContentTest, TheTemplateWiresItsModelBarAndFiringClips) {
    EnemyTestWorld t;
    engine::GameObject* obj = t.Instantiate("Prefabs/SinglePlayer/Enemies/Grunt");
    ASSERT_NE(obj, nullptr);
    auto* body = obj->GetComponent<GruntAI>();
    auto* controller = obj->GetComponent<GruntAIController>();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(controller, nullptr);
    // The bar's parent, the health and the controller's state below are read after one frame has
    // run.
    t.world.Step();

    EXPECT_EQ(body->enemyType, E_ENEMY_TYPE::GRUNT);
    EXPECT_GT(body->difficulty, 0);
    EXPECT_TRUE(body->upperBody && body->lowerBody && body->muzzle && body->uiJoint);
    EXPECT_FALSE(body->attackPrefab.empty());
    EXPECT_GT(body->attackDamage, 0);
    ASSERT_TRUE(body->enemyUI);
    EXPECT_EQ(body->enemyUI->gameObject().parent(), body->uiJoint.Get());
    EXPECT_EQ(body->health, body->startingHealth);

    engine::AnimationController* anim = body->animator();
    // Guards the dereferences below: without a controller definition there are no states to count
    // events in.
    ASSERT_TRUE(anim && anim->definition());
    EXPECT_EQ(ShootEvents(*anim->definition(), "SingleShot"), 1);
    // Each "shoot" event fires one shot, so the number of events in the clip is the length of the
    // burst.
    EXPECT_EQ(ShootEvents(*anim->definition(), "BurstShot"), 3);
    EXPECT_EQ(controller->state(), &controller->wanderState);
}

TEST(GruntContentTest, ASingleShotFiresOneShotThatHurtsThePlayer) {
    EnemyTestWorld t;
    // Six units ahead and slightly to the side, so the shot has to be aimed and not just sent
    // straight along the z axis.
    auto* player = t.MakePlayer({0.3f, 0, 6});
    engine::GameObject* obj = t.Instantiate("Prefabs/SinglePlayer/Enemies/Grunt");
    ASSERT_NE(obj, nullptr);
    auto* body = obj->GetComponent<GruntAI>();
    t.world.Step();
    const int before = player->health;

    body->DoAttack(player);
    // The clip's "shoot" event fires the shot; it crosses 6 units and hits once.
    t.world.Advance(1.5);
    // Exactly one attackDamage is gone: a miss would leave the health at its old value, and a shot
    // that hit twice would take double.
    EXPECT_EQ(player->health, before - body->attackDamage);

    // Behind a wall the grunt does not fire at all.
    engine::GameObject* wall = t.world.Create("Wall");
    // The test world builds occluderMask from the layer "Occluder" alone, so a wall on another
    // layer would not count as cover.
    wall->SetLayer(enemies_test::Layer("Occluder"));
    wall->transform().SetPosition({0, 1, 3});
    // Around its position the box reaches from x -2 to 2 and from z 2.75 to 3.25. The line to the
    // player crosses z 3 at about x 0.15, well inside it.
    wall->AddComponent<engine::BoxCollider>()->size = {4, 3, 0.5f};
    t.world.Step();
    body->DoAttack(player);
    t.world.Advance(1.5);
    // The expected value is the same as after the first attack, because the second one must cost
    // nothing.
    EXPECT_EQ(player->health, before - body->attackDamage);
}

TEST(HealthBarContentTest, BarsLoadAndTheBossBarRegistersItself) {
    EnemyTestWorld t;
    engine::GameObject* bar = t.Instantiate("Prefabs/SinglePlayer/Enemies/EnemyUI");
    ASSERT_NE(bar, nullptr);
    auto* ui = bar->GetComponent<EnemyUI>();
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->healthBar && ui->shieldBar && ui->shieldObj);

    engine::GameObject* boss = t.Instantiate("Prefabs/SinglePlayer/Enemies/BossUI");
    ASSERT_NE(boss, nullptr);
    t.world.Step();
    ASSERT_NE(BossUI::Instance(), nullptr);
    EXPECT_EQ(&BossUI::Instance()->gameObject(), boss);
    // Every level carries the bar: nothing of it shows until a boss's introduction, but it is fed.
    engine::GameObject* frame = boss->Find("Bar");
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(BossUI::Instance()->IsShown());
    EXPECT_FALSE(frame->activeInHierarchy());
    // Fed while still hidden: 25 of 100 has to give a fill of 0.25 before the introduction, so the
    // bar is right from the moment it appears.
    BossUI::Instance()->SetHealthFill(25, 100);
    EXPECT_FLOAT_EQ(BossUI::Instance()->healthBar->fillAmount, 0.25f);
    BossUI::Instance()->DoIntro();
    EXPECT_TRUE(BossUI::Instance()->IsShown());
    EXPECT_TRUE(frame->activeInHierarchy());
    // An object is active in the hierarchy only when its ancestors are too, so this covers what
    // lies between the frame and the fill image.
    EXPECT_TRUE(BossUI::Instance()->healthBar->gameObject().activeInHierarchy());
}

// Shots and bullets find the player and the enemies behind a collider through the registry only:
// the first scene has to place it, and it has to last into the level.
TEST(SceneContentTest, TheWorldMapPlacesTheRegistriesFightsResolveHitsWith) {
    // A bare world is used on purpose. EnemyTestWorld creates its own ColliderDictionaryManager
    // and DynamicsManager, which would hide a scene that places neither.
    testing_support::HeadlessWorld world;
    engine::TypeRegistry types;
    RegisterGameTypes(types);
    engine::TemplateLibrary library{enemies_test::ContentRoot(), types};
    ASSERT_TRUE(engine::ContentProject::Install(world.runtime(), library));
    // Scene 0 is the first scene, the one that must bring both managers along.
    ASSERT_TRUE(world.runtime().LoadScene(0));
    world.Step();

    ColliderDictionaryManager* registry = ColliderDictionaryManager::Instance();
    ASSERT_NE(registry, nullptr);
    // Without this flag the registry would go away with the first scene, and lookups in the level
    // would have nothing to ask.
    EXPECT_TRUE(registry->dontDestroyOnLoad);
    EXPECT_TRUE(registry->enabled());
    DynamicsManager* masks = DynamicsManager::Instance();
    ASSERT_NE(masks, nullptr);
    EXPECT_TRUE(masks->dontDestroyOnLoad);
    // A mask of zero matches no layer, so a query using it could never find the player.
    EXPECT_NE(masks->playerMask, 0);
}

} // namespace
