/*
 * Runs the application shell in three setups: headless with a null renderer, headless drawing
 * offscreen, and with a window on SDL's offscreen video driver. In each, a test world supplies the
 * runtime, the shell supplies the renderer, and a RenderSystem joins the two before Run drives the
 * frames. A component that writes its callbacks to a list shows which lifecycle calls got through
 * and in what order. The two setups that need GL skip where no context can be made.
 */
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Runtime.h"
#include "platform/AppShell.h"
#include "render/MeshRenderer.h"
#include "render/NullRenderer.h"
#include "render/OffscreenContext.h"
#include "render/RenderSystem.h"
#include "support/HeadlessWorld.h"

// The GL driver and SDL keep allocations for the life of the process; they are not this code's leaks.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its unmangled C name, hence extern "C", and reads one
    // pattern per line.
    return "leak:libEGL_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\nleak:libglapi\nleak:dri\n"
           "leak:libSDL2\nleak:libdbus\n";
}

using namespace engine;
using testing_support::HeadlessWorld;
namespace fs = std::filesystem;

namespace {

class LifecycleLog : public Component {
public:
    // Not owned, and the hooks use it unchecked, so it must be set before the shell can send a
    // lifecycle call.
    std::vector<std::string>* log = nullptr;

protected:
    void OnAppQuit() override { log->push_back("quit"); }
    void OnAppFocus(bool focused) override { log->push_back(focused ? "focus" : "blur"); }
    void OnAppPause(bool paused) override { log->push_back(paused ? "pause" : "resume"); }
};

TEST(AppShell, ParsesWindowSizes) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    };
    // Either case of x separates the numbers; zero, a missing side, stray characters and a size as
    // large as 99999 are refused.
    const Case cases[] = {{"1280x720", true, 1280, 720}, {"800X600", true, 800, 600}, {"0x600", false, 0, 0},
                          {"1280x", false, 0, 0},        {"x720", false, 0, 0},        {"12a0x720", false, 0, 0},
                          {"-5x10", false, 0, 0},        {"99999x10", false, 0, 0},    {"1280*720", false, 0, 0}};
    for (const Case& c : cases) {
        int w = -1, h = -1;
        EXPECT_EQ(ParseWindowSize(c.text, w, h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(std::pair(w, h), std::pair(c.w, c.h)) << c.text;
        }
    }
}

TEST(AppShell, HeadlessRunsFixedFramesWithTheNullRendererAndQuitsOnce) {
    HeadlessWorld world;
    std::vector<std::string> log;
    world.Create("Prefs")->AddComponent<LifecycleLog>()->log = &log;
    world.Create("Box")->AddComponent<MeshRenderer>();
    AppOptions options;
    options.headless = true;
    auto shell = AppShell::Create(options);
    ASSERT_TRUE(shell);
    EXPECT_TRUE(shell->headless());
    EXPECT_NE(dynamic_cast<NullRenderer*>(&shell->renderer()), nullptr);
    RenderSystem render(world.runtime(), shell->renderer());

    RunOptions run;
    run.frames = 5;
    // Time advances by this fixed step and not by the clock, so 5 frames give 5 x 0.05 = 0.25
    // however fast the machine is.
    run.fixedFrameTime = 0.05f;
    EXPECT_EQ(shell->Run(world.runtime(), render, run), 5u);
    EXPECT_NEAR(world.runtime().time().time, 0.25, 1e-6);
    EXPECT_EQ(shell->stats().frames(), 5u);
    EXPECT_EQ(render.drawList().Meshes().size(), 1u) << "headless still builds the draw list";
    // No window means no focus or pause calls; quit comes once, when Run has reached its frame
    // limit.
    EXPECT_EQ(log, std::vector<std::string>{"quit"});
}

TEST(AppShell, HeadlessOffscreenWritesScreenshotsWithNoDisplay) {
    std::string why;
    // Just a probe: this context is dropped at once, and the shell is created separately below.
    if (!OffscreenContext::Create(&why)) GTEST_SKIP() << "skipped: " << why;
    HeadlessWorld world;
    world.Create("Box")->AddComponent<MeshRenderer>()->color = Color{1, 0, 0, 1};
    AppOptions options;
    options.headless = true;
    options.offscreen = true;
    options.width = 160;
    options.height = 90;
    auto shell = AppShell::Create(options);
    ASSERT_TRUE(shell);
    RenderSystem render(world.runtime(), shell->renderer());
    render.SetCamera(Camera::LookingDownAt(Vec3(0), 60.0f, 5.0f));

    // The process id keeps test runs side by side out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("bl-shots-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    RunOptions run;
    run.frames = 4;
    run.fixedFrameTime = 1.0f / 60.0f;
    run.screenshot = dir / "final.png";
    // Frames count from 1, so 4 frames at every second one write 2 and 4, and 3 must be missing.
    // The directory has to be made during Run, as the test creates just its parent.
    run.screenshotEvery = 2;
    run.screenshotDirectory = dir / "every";
    fs::create_directories(dir);
    EXPECT_EQ(shell->Run(world.runtime(), render, run), 4u);
    EXPECT_TRUE(fs::exists(dir / "final.png"));
    EXPECT_TRUE(fs::exists(dir / "every" / "frame_000002.png"));
    EXPECT_TRUE(fs::exists(dir / "every" / "frame_000004.png"));
    EXPECT_FALSE(fs::exists(dir / "every" / "frame_000003.png"));
    RgbaImage image;
    ASSERT_TRUE(shell->renderer().ReadPixels(image));
    EXPECT_EQ(image.Width(), 160);
    const Rgba8 centre = image.At(80, 45);
    EXPECT_GT(centre.r, 120);
    EXPECT_LT(centre.g, 60);
    fs::remove_all(dir);
}

// The windowed path, on SDL's offscreen video driver so it runs where there is no display.
TEST(AppShell, WindowEventsBecomeLifecycleCalls) {
    // Set before the shell starts SDL's video, which reads the variable at that point.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    HeadlessWorld world;
    std::vector<std::string> log;
    world.Create("Prefs")->AddComponent<LifecycleLog>()->log = &log;
    AppOptions options;
    options.width = 320;
    options.height = 240;
    std::unique_ptr<AppShell> shell;
    {
        // Without a usable GL driver the shell reports why; that is a skip here, not a failure.
        world.ExpectError("window");
        world.ExpectError("OpenGL");
        shell = AppShell::Create(options);
    }
    if (!shell) GTEST_SKIP() << "skipped: SDL's offscreen video driver gives no OpenGL 3.3 context here";
    EXPECT_FALSE(shell->headless());
    EXPECT_EQ(shell->drawableSize(), Vec2(320, 240));

    // SDL_PushEvent copies the event, so a local one is enough. The pushed events wait in the
    // queue until Run, which handles them within one frame.
    const auto push = [](Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        e.window.event = windowEvent;
        SDL_PushEvent(&e);
    };
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED); // already paused: no second call
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    push(SDL_KEYDOWN);
    push(SDL_FINGERDOWN);
    push(SDL_QUIT);

    // Sees raw events, including the second minimise that brings no lifecycle call: five window
    // events and the quit make 6. SDL may queue window events of its own, hence the check for at
    // least 6.
    struct Counter : AppEventListener {
        int events = 0;
        void OnAppEvent(const SDL_Event&) override { ++events; }
    } counter;
    shell->AddEventListener(&counter);
    RenderSystem render(world.runtime(), shell->renderer());
    RunOptions run;
    run.frames = 100;
    EXPECT_EQ(shell->Run(world.runtime(), render, run), 1u) << "quit ends the loop after its frame";
    EXPECT_TRUE(world.runtime().quitRequested());
    EXPECT_EQ(log, (std::vector<std::string>{"blur", "pause", "resume", "focus", "quit"}));
    EXPECT_GE(counter.events, 6);
    // Input events are left in the queue for the input source.
    SDL_Event left[4];
    // The range runs from key to gesture events and so covers the key press and the finger touch
    // pushed above.
    EXPECT_EQ(SDL_PeepEvents(left, 4, SDL_GETEVENT, SDL_KEYDOWN, SDL_MULTIGESTURE), 2);
    // counter is a local, while the shell outlives this test, so the listener must go before the
    // function ends.
    shell->RemoveEventListener(&counter);
    // Closing SDL's video unloads the GL driver, after which the leak check can no longer tell the
    // driver's own allocations from ours; the window stays open to the end of the process instead.
    static AppShell* keptOpen = nullptr;
    // The static pointer keeps the released shell reachable, so the leak check does not report it.
    keptOpen = shell.release();
    (void)keptOpen;
}

} // namespace
