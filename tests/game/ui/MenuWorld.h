/*
 * Stands up a headless runtime with working menus for a test to drive, and undoes the shared setup
 * afterwards. MakeMenu builds one menu object and returns pointers to its parts; the MenuWorld
 * constructor calls it for each menu between BeginBuild and EndBuild, then hands the results to
 * the controller. Game data, sound recording and the slider flag are process-wide, so two worlds
 * alive at once would overwrite each other's.
 */
#pragma once
// The menus built in code, as content lays them out: a controller with one canvas per MenuType
// (each with a fade group and an input receiver), the currency bar and the game's saved progress
// kept in memory.
#include <array>

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "effects/SoundManager.h"
#include "progression/IGameData.h"
#include "progression/LevelNode.h"
#include "progression/MemoryGameData.h"
#include "services/RunReport.h"
#include "support/HeadlessWorld.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/InputReceiver.h"
#include "ui/MenuWorldMap.h"
#include "ui/Menus.h"
#include "ui/MenusController.h"
#include "ui/Text.h"

namespace menu_world {

struct BuiltMenu {
    Menu* menu = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::CanvasGroup* group = nullptr;
    engine::InputReceiver* receiver = nullptr;
};

template <typename M> BuiltMenu MakeMenu(testing_support::HeadlessWorld& w, const char* name, engine::GameObject* parent) {
    BuiltMenu b;
    engine::GameObject* o = w.Create(name, parent);
    b.canvas = o->AddComponent<engine::Canvas>();
    b.group = o->AddComponent<engine::CanvasGroup>();
    b.receiver = w.Create("Input", o)->AddComponent<engine::InputReceiver>();
    M* m = o->AddComponent<M>();
    m->fadeObjects.emplace_back(b.group);
    b.menu = m;
    return b;
}

struct MenuWorld {
    testing_support::HeadlessWorld w;
    MemoryGameData data;
    std::vector<SoundManager::Played> sounds;
    MenusController* menus = nullptr;
    // Indexed by MenuType's value, which is how Get and Built look a menu up, so the slot numbers
    // in the constructor have to follow the enum. A type added without its own MakeMenu line
    // leaves null pointers here, and the loop that fills the controller's list would pass that
    // null on.
    std::array<BuiltMenu, static_cast<size_t>(MenuType::LENGTH)> built;
    BuiltMenu currency;
    MenuDeath* death = nullptr;

    explicit MenuWorld(float frameTime = 1.0f / 60.0f) : w(frameTime) {
        IGameData::Install(&data);
        LevelNode::firstSliderGo = true;
        RunReport::Reset();
        SoundManager::RecordPlays(&sounds);
        w.runtime().BeginBuild();
        engine::GameObject* root = w.Create("Menus");
        menus = root->AddComponent<MenusController>();
        built[0] = MakeMenu<MenuWorldMap>(w, "WorldMap", root);
        built[1] = MakeMenu<MenuOptions>(w, "Options", root);
        built[2] = MakeMenu<MenuDeath>(w, "Death", root);
        built[3] = MakeMenu<MenuFeedback>(w, "Feedback", root);
        built[4] = MakeMenu<MenuLoading>(w, "Loading", root);
        built[5] = MakeMenu<MenuPause>(w, "Pause", root);
        // Has no MenuType slot, so it stays out of the controller's list and is reached through
        // currencyMenu instead.
        currency = MakeMenu<MenuCurrency>(w, "Currency", root);
        // The cast holds because slot 2 was made as a MenuDeath above; slot 4 and MenuLoading
        // depend on each other the same way.
        death = static_cast<MenuDeath*>(built[2].menu);
        death->level = engine::Handle<engine::Text>(w.Create("Level", &death->gameObject())->AddComponent<engine::Text>());
        death->progress = engine::Handle<engine::Text>(w.Create("Progress", &death->gameObject())->AddComponent<engine::Text>());
        death->gameOverSound.name = "game_over";
        for (const BuiltMenu& b : built) menus->menus.emplace_back(b.menu);
        menus->currencyMenu = engine::Handle<MenuCurrency>(static_cast<MenuCurrency*>(currency.menu));
        menus->loadingMenu = engine::Handle<MenuLoading>(static_cast<MenuLoading*>(built[4].menu));
        w.runtime().EndBuild(root);
    }
    // Runs before the members are destroyed, so neither the sound recorder nor the game data is
    // left pointing into a dead MenuWorld.
    ~MenuWorld() {
        SoundManager::RecordPlays(nullptr);
        IGameData::Install(nullptr);
        LevelNode::firstSliderGo = true;
    }
    Menu* Get(MenuType t) { return built[static_cast<size_t>(t)].menu; }
    const BuiltMenu& Built(MenuType t) { return built[static_cast<size_t>(t)]; }
};

} // namespace menu_world
