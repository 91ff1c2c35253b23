#include "GameApp.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "GameTypes.h"
#include "content/ContentProject.h"
#include "content/TemplateLibrary.h"
#include "content/TypeRegistry.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "navigation/NavigationSystem.h"
#include "net/DeviceId.h"
#include "net/Network.h"
#include "physics/PhysicsSystem.h"
#include "platform/AppShell.h"
#include "platform/DataDirectory.h"
#include "render/RenderSystem.h"
#include "services/Util.h"

namespace {

std::atomic<bool> g_stopRequested{false};

void OnStopSignal(int) { g_stopRequested = true; }

// Turns Ctrl-C and SIGTERM into an orderly quit at the start of the next frame.
class StopSignalWatcher : public engine::RuntimeSystem {
public:
    void OnPollInput(engine::Runtime& runtime) override {
        if (g_stopRequested && !runtime.quitRequested()) runtime.RequestQuit();
    }
};

bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

} // namespace

std::filesystem::path GameApp::DefaultContentDirectory() { return std::filesystem::path(BREACHLINE_SOURCE_DIR) / "content"; }

int GameApp::Run() {
    const std::filesystem::path contentDir =
        options_.contentDir.empty() ? DefaultContentDirectory() : std::filesystem::path(options_.contentDir);
    const std::filesystem::path dataDir = engine::ResolveDataDirectory(options_.dataDir);
    if (dataDir.empty() || !engine::EnsureDirectory(dataDir)) return 1;

    Util::LogLevel = options_.log ? Util::E_LOGLEVEL::ON : Util::E_LOGLEVEL::OFF;
    bool headless = options_.headless;
    if (!headless && !HaveDisplay()) {
        engine::Log::Warning("no display found: running headless");
        headless = true;
    }
    engine::AppOptions shellOptions;
    shellOptions.width = options_.windowWidth;
    shellOptions.height = options_.windowHeight;
    shellOptions.fullscreen = options_.fullscreen;
    shellOptions.headless = headless;
    shellOptions.offscreen = headless && (!options_.screenshot.empty() || options_.screenshotEvery > 0);
    shellOptions.finishEachFrame = options_.stats;
    std::unique_ptr<engine::AppShell> shell = engine::AppShell::Create(shellOptions);
    if (!shell) return 1;

    engine::TypeRegistry& registry = engine::TypeRegistry::Global();
    RegisterGameTypes(registry);
    engine::TemplateLibrary library(contentDir, registry);
    engine::TemplateLibrary::SetCurrent(&library);

    engine::Runtime runtime;
    engine::Runtime::SetCurrent(&runtime);
    // Headless runs read game time wherever the wall clock would be read, so they repeat exactly.
    runtime.SetDeterministic(headless);
    StopSignalWatcher stopWatcher;
    runtime.AddSystem(&stopWatcher);
    engine::PhysicsSystem physics(runtime);
    engine::NavigationSystem navigation(runtime);
    engine::RenderSystem render(runtime, shell->renderer());

    engine::DeviceId::SetCurrent(engine::DeviceId::LoadOrCreate(dataDir));
    engine::Network network;
    network.Attach(runtime);
    engine::Network::SetCurrent(&network);
    network.SetInstantiator([&library](std::string_view path, engine::Vec3 position, engine::Quat rotation) {
        return library.Instantiate(path, position, rotation);
    });

    int exitCode = 0;
    if (!engine::ContentProject::Install(runtime, library) || runtime.scenes().empty()) {
        engine::Log::ErrorF("cannot boot: the content in {} has no usable scene list", contentDir.string());
        exitCode = 1;
    } else if (!runtime.LoadScene(0)) {
        exitCode = 1;
    } else {
        std::signal(SIGINT, OnStopSignal);
        std::signal(SIGTERM, OnStopSignal);
        engine::RunOptions run;
        run.frames = options_.frames;
        run.fixedFrameTime = headless ? options_.fixedDt : 0.0f;
        run.screenshot = options_.screenshot;
        run.screenshotEvery = options_.screenshotEvery;
        run.screenshotDirectory = options_.screenshotDir;
        shell->Run(runtime, render, run);
        if (options_.stats) shell->stats().Print(stdout);
    }
    network.Detach();
    engine::Network::SetCurrent(nullptr);
    runtime.RemoveSystem(&stopWatcher);
    engine::TemplateLibrary::SetCurrent(nullptr);
    return exitCode;
}
