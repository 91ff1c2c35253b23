// Menus and pause draw at most 30 frames per simulated second whatever the frame-rate cap, while
// the simulation keeps its fixed step; play draws every frame the cap allows.
#include <gtest/gtest.h>

#include <memory>

#include "MenuPacing.h"
#include "core/Time.h"
#include "input/InputSystem.h"
#include "input/ScriptedInputSource.h"
#include "render/NullRenderer.h"
#include "render/RenderSystem.h"
#include "game/ui/MenuWorld.h"

namespace {

TEST(MenuPacing, MenusDrawThirtyFramesPerSimulatedSecondWhileTheSimulationStepsOn) {
    struct Case {
        const char* name;
        float frameTime; // game seconds: 1/60 with the default cap, 1/30 with fpsCap 30
        MenuType menu;   // LENGTH: a level playing
        int drawnPerSecond;
    };
    const Case cases[] = {
        {"play at 60", 1.0f / 60, MenuType::LENGTH, 60},  {"world map at 60", 1.0f / 60, MenuType::WORLD_MAP, 30},
        {"pause at 60", 1.0f / 60, MenuType::PAUSE, 30},  {"play at the cap of 30", 1.0f / 30, MenuType::LENGTH, 30},
        {"world map at the cap of 30", 1.0f / 30, MenuType::WORLD_MAP, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu_world::MenuWorld mw(c.frameTime);
        engine::NullRenderer renderer;
        engine::RenderSystem render(mw.w.runtime(), renderer);
        engine::InputSystem input(std::make_unique<engine::ScriptedInputSource>());
        MenuPacing pacing(render, input);
        mw.w.runtime().AddSystem(&input);
        mw.w.runtime().AddSystem(&pacing);
        mw.w.Step();
        mw.menus->CloseCurrentMenu();
        mw.menus->curMenuType = MenuType::LENGTH;
        if (c.menu != MenuType::LENGTH) mw.menus->OpenMenu(c.menu);
        mw.w.Advance(0.5); // settle
        const uint64_t drawn = render.framesDrawn();
        const double start = engine::Time::time();
        const int frames = static_cast<int>(std::lround(1.0 / c.frameTime));
        mw.w.Step(frames);
        EXPECT_NEAR(engine::Time::time() - start, 1.0, 1e-3) << "the simulation steps every frame";
        EXPECT_EQ(render.framesDrawn() - drawn, static_cast<uint64_t>(c.drawnPerSecond));
        EXPECT_EQ(input.desktopControls().sticks, c.menu == MenuType::LENGTH) << "keys work the menu, not the sticks";
        mw.w.runtime().RemoveSystem(&pacing);
        mw.w.runtime().RemoveSystem(&input);
    }
}

} // namespace
