#include "GameApp.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "GameTypes.h"
#include "RunModes.h"
#include "ScreenshotMoment.h"
#include "SavedRun.h"
#include "LevelLaunch.h"
#include "MenuPacing.h"
#include "OutputFiles.h"
#include "animation/AnimatorControllerLibrary.h"
#include "audio/AudioSystem.h"
#include "audio/NullAudioDevice.h"
#include "audio/SdlAudioDevice.h"
#include "content/ContentProject.h"
#include "content/TemplateLibrary.h"
#include "content/TypeRegistry.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "input/InputSystem.h"
#include "input/ScriptedInputSource.h"
#include "input/SdlInputSource.h"
#include "input/TouchScript.h"
#include "input/TouchScriptPlayer.h"
#include "navigation/NavigationSystem.h"
#include "net/DeviceId.h"
#include "net/Network.h"
#include "physics/PhysicsSystem.h"
#include "platform/AppShell.h"
#include "platform/DataDirectory.h"
#include "platform/LogFile.h"
#include "ui/Canvas.h"
#include "render/RenderSystem.h"
#include "services/GameOptions.h"
#include "progression/TavPlayerPrefs.h"
#include "services/AnalyticsConsent.h"
#include "services/AnalyticsOutbox.h"
#include "services/ProductSettings.h"
#include "services/RunReport.h"
#include "store/PreferenceStore.h"
#include "services/Util.h"
#include "session/SinglePlayerLevelManager.h"
#include "ui/ResumePrompt.h"
#include "ui/UiRenderBridge.h"
#include "ui/UiSystem.h"

namespace {

// The signal that asked the run to stop (0: none). Set from the handler, so only a lock-free atomic.
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal) { g_stopSignal = signal; }

// Turns Ctrl-C and SIGTERM into an orderly quit at the start of the next frame.
class StopSignalWatcher : public engine::RuntimeSystem {
public:
    void OnPollInput(engine::Runtime& runtime) override {
        if (g_stopSignal != 0 && !runtime.quitRequested()) runtime.RequestQuit();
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
    // From the very start, so that a stop during loading still ends in an orderly way: the run then
    // plays no frame, writes its report and recording, and exits with the signal's status.
    g_stopSignal = 0;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    const std::filesystem::path contentDir =
        options_.contentDir.empty() ? DefaultContentDirectory() : std::filesystem::path(options_.contentDir);
    const std::filesystem::path dataDir = engine::ResolveDataDirectory(options_.dataDir);
    if (dataDir.empty() || !engine::EnsureDirectory(dataDir)) return 1;
    // The saved preferences, for the whole run (a second process on the directory runs without saving).
    engine::PreferenceStore preferences;
    preferences.Open(dataDir);
    engine::PreferenceStore::SetCurrent(&preferences);
    struct ForgetStore {
        ~ForgetStore() {
            engine::PreferenceStore::SetCurrent(nullptr);
            SuspendRecord::SetDirectory({}); // writes what is pending first
            SinglePlayerLevelManager::resumeFrom.reset();
            ResumePrompt::offered.reset();
            ResumePrompt::unreadable.clear();
        }
    } forgetStore;
    if (options_.printSave) {
        SavedRun::PrintSave(preferences, std::cout);
        return 0;
    }
    if (options_.resetSave) return SavedRun::ResetSave(dataDir, preferences, std::cout, std::cerr);
    // The run's log: every line goes to breachline.log in the data directory (the previous run's
    // kept beside it); the terminal gets warnings and errors, and the other lines only with --log on.
    // A second process on the directory leaves the owner's log alone.
    engine::LogFile logFile;
    if (preferences.canSave()) {
        std::string error;
        logFile.Open(dataDir, error);
        if (!error.empty()) engine::Log::Warning(error);
    }
    engine::Log::SetQuiet(!options_.log);
    engine::Canvas::SetSafeInsets(engine::Vec4(options_.safeArea[0], options_.safeArea[1], options_.safeArea[2], options_.safeArea[3]));
    struct SpeakUp {
        ~SpeakUp() { engine::Log::SetQuiet(false); }
    } speakUp;
    // Suspended runs live beside the store, and only the process that owns the folder touches them.
    if (preferences.canSave()) SuspendRecord::SetDirectory(dataDir);

    // The player's options as saved, with this run's --option choices on top.
    GameOptions::Load(preferences);
    for (const auto& [name, value] : options_.gameOptions) {
        std::string error;
        GameOptions::Override(name, value, error); // validated when the command line was read
    }

    Util::LogLevel = options_.log ? Util::E_LOGLEVEL::ON : Util::E_LOGLEVEL::OFF;

    // Analytics: the answer given on the command line, the outbox, and the local viewer.
    ProductSettings::SetCurrent(ProductSettings::Load(contentDir));
    AnalyticsOutbox analytics(dataDir, ProductSettings::Current(), preferences.canSave());
    analytics.Start();
    if (const std::optional<AnalyticsConsent::Answer> answer = AnalyticsConsent::Parse(options_.analyticsConsent)) {
        if (!preferences.canSave()) {
            std::cerr << "breachline: another copy of the game is using " << dataDir.string()
                      << "; the analytics answer was not recorded\n";
            return 1;
        }
        AnalyticsConsent::Set(*answer);
        if (!TavPlayerPrefs::Save() || !preferences.Flush()) return 1; // the answer must be on disk
    }
    if (options_.printAnalytics) {
        std::cout << AnalyticsOutbox::ViewerJson(&analytics.queue()).dump(2) << "\n";
        return 0;
    }
    // Autoplay, recording and replay; a replay sets the session, level, frame time and screen.
    RunModes modes(options_);
    if (const std::optional<int> exit = modes.Prepare(std::cerr)) return *exit;
    if (!CheckOutputFiles(options_, std::cerr)) return 1;
    SinglePlayerLevelManager::resumeFrom = SavedRun::ChooseResume(options_);
    std::unique_ptr<engine::TouchScriptPlayer> touchScript;
    if (!options_.touchScript.empty()) {
        engine::TouchScript script;
        std::string error;
        if (!engine::TouchScript::LoadFile(options_.touchScript, script, error)) {
            std::cerr << "breachline: --touch-script " << error << "\n";
            return 2;
        }
        touchScript = std::make_unique<engine::TouchScriptPlayer>(std::move(script));
    }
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
    shellOptions.offscreen = headless && (!options_.screenshot.empty() || options_.screenshotEvery > 0 ||
                                          !options_.roomScreenshotDir.empty());
    shellOptions.finishEachFrame = options_.stats;
    if (onShellOptions) onShellOptions(shellOptions);
    std::unique_ptr<engine::AppShell> shell = engine::AppShell::Create(shellOptions);
    if (!shell) return 1;

    // Sound output: the sound card with a window, a silent null device headless (voices play on
    // and end in time, but nothing is mixed). The clips load before the content so that content
    // can name them.
    engine::AudioSystem audio(shell->headless() ? std::unique_ptr<engine::AudioDevice>(engine::NullAudioDevice::Silent())
                                                : std::make_unique<engine::SdlAudioDevice>());
    if (std::filesystem::is_directory(contentDir / "sounds")) audio.clips().LoadDirectory((contentDir / "sounds").string());

    engine::TypeRegistry& registry = engine::TypeRegistry::Global();
    RegisterGameTypes(registry);
    registry.SetSoundCatalog([&audio](std::string_view name) { return audio.clips().Find(name) != nullptr; });
    engine::TemplateLibrary library(contentDir, registry);
    engine::TemplateLibrary::SetCurrent(&library);
    engine::AnimatorControllerLibrary animations(contentDir);
    engine::AnimatorControllerLibrary::SetCurrent(&animations);
    animations.LoadFolder("Animation"); // parsed now, not when a kind first appears mid-fight

    engine::Runtime runtime;
    engine::Runtime::SetCurrent(&runtime);
    // Headless runs read game time wherever the wall clock would be read, so they repeat exactly.
    runtime.SetDeterministic(headless || modes.deterministic());
    GameOptions::ApplyFrameRateCap();
    modes.AttachClock(runtime);
    StopSignalWatcher stopWatcher;
    runtime.AddSystem(&stopWatcher);
    runtime.AddSystem(&analytics);
    // Input, then the interface that reads its touches, then rendering (which draws the interface).
    // A touch script drives the run even with a window; otherwise a window takes SDL's input and a
    // headless run gets an empty scripted source.
    std::unique_ptr<engine::InputSource> inputSource = modes.MakeInputSource();
    if (inputSource) {
        // the pilot's fingers or the replay
    } else if (touchScript || shell->headless()) {
        auto scripted = std::make_unique<engine::ScriptedInputSource>();
        if (touchScript) touchScript->Attach(*scripted);
        inputSource = std::move(scripted);
    } else {
        inputSource = std::make_unique<engine::SdlInputSource>();
    }
    engine::InputSystem input(std::move(inputSource));
    input.state().SetScreenSize(shell->drawableSize());
    if (GameOptions::Current().leftHanded) {
        // The keys' virtual fingers land on the halves the sticks have traded to.
        engine::DesktopControls& keys = input.desktopControls();
        std::swap(keys.moveBase.x, keys.aimBase.x);
    }
    runtime.AddSystem(&input);
    engine::UiSystem ui;
    runtime.AddSystem(&ui);
    engine::PhysicsSystem physics(runtime);
    engine::NavWorldSettings navigationSettings;
    // The build baked the shipped content's meshes, so even a first start reads them; meshes built
    // here (other content) are kept between runs, so a level played again starts without building.
    if (options_.navmesh != "build") navigationSettings.cacheDirectory = dataDir / "navmesh";
    if (options_.navmesh == "baked") navigationSettings.bakedDirectory = BREACHLINE_BAKED_NAVMESH_DIR;
    engine::NavigationSystem navigation(runtime, navigationSettings);
    engine::RenderSystem render(runtime, shell->renderer());
    // Headless, only the frames a picture is taken of are drawn (a screenshot request draws its
    // frame regardless): nothing in the simulation reads the draw list, and drawing every frame in
    // software made a run with room screenshots several times slower. --stats times every frame.
    render.SetDrawing(!shell->headless() || options_.stats);
    engine::UiRenderBridge uiRender(ui, render);
    MenuPacing menuPacing(render, input);
    runtime.AddSystem(&menuPacing);
    runtime.AddSystem(&audio);
    modes.Attach(runtime, input, &render);

    engine::DeviceId::SetCurrent(engine::DeviceId::LoadOrCreate(dataDir));
    engine::Network network;
    network.Attach(runtime);
    engine::Network::SetCurrent(&network);
    network.SetInstantiator([&library](std::string_view path, engine::Vec3 position, engine::Quat rotation) {
        return library.Instantiate(path, position, rotation);
    });

    int exitCode = 0;
    if (onRuntimeReady) onRuntimeReady(runtime);
    LevelLaunch levelLaunch(options_, runtime);
    if (!engine::ContentProject::Install(runtime, library) || runtime.scenes().empty()) {
        engine::Log::ErrorF("cannot boot: the content in {} has no usable scene list", contentDir.string());
        exitCode = 1;
    } else if (!runtime.LoadScene(0)) {
        exitCode = 1;
    } else if (std::optional<int> stop = levelLaunch.Begin(contentDir, registry, headless)) {
        exitCode = *stop;
    } else {
        if (g_stopSignal != 0) runtime.RequestQuit();
        engine::RunOptions run;
        run.frames = options_.frames;
        run.fixedFrameTime = headless || modes.deterministic() ? options_.fixedDt : 0.0f;
        run.screenshot = options_.screenshotOn.empty() ? options_.screenshot : std::string();
        std::optional<ScreenshotMoment> moment;
        if (const auto which = ScreenshotMoment::Parse(options_.screenshotOn)) {
            moment.emplace(*which, options_.screenshot, render);
            runtime.AddSystem(&*moment);
        }
        run.screenshotEvery = options_.screenshotEvery;
        run.screenshotDirectory = options_.screenshotDir;
        const auto wallStart = std::chrono::steady_clock::now();
        const uint64_t frames = shell->Run(runtime, render, run);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        // The suspended run is on disk before the run says how it went (a failed write is one error).
        SuspendRecord::Flush();
        RunReport::Compose();
        RunReport::Data()["options"] = GameOptions::Current().ToJson();
        modes.FillReport(RunReport::Data());
        if (!levelLaunch.Finish(frames, wall) || levelLaunch.contentFailed()) exitCode = 1;
        if (options_.stats) shell->stats().Print(stdout);
        if (!modes.Finish(std::cout, std::cerr)) exitCode = 1;
        if (render.screenshotFailures() > 0) exitCode = 1;
        if (moment) {
            runtime.RemoveSystem(&*moment);
            if (!moment->taken()) {
                engine::Log::ErrorF("--screenshot-on {}: the run ended before that moment came", options_.screenshotOn);
                exitCode = 1;
            }
        }
    }
    modes.Detach(runtime);
    network.Detach();
    engine::Network::SetCurrent(nullptr);
    runtime.RemoveSystem(&stopWatcher);
    runtime.RemoveSystem(&menuPacing);
    runtime.RemoveSystem(&analytics);
    runtime.RemoveSystem(&audio);
    runtime.RemoveSystem(&ui);
    runtime.RemoveSystem(&input);
    registry.SetSoundCatalog({});
    engine::AnimatorControllerLibrary::SetCurrent(nullptr);
    engine::TemplateLibrary::SetCurrent(nullptr);
    // A stopped run did not finish: the shell's convention, 128 + the signal (130 for SIGINT, 143
    // for SIGTERM), whatever was written on the way out.
    if (const int signal = g_stopSignal.load(); signal != 0) {
        engine::Log::WarningF("stopped by signal {} before the run finished", signal);
        return 128 + signal;
    }
    return exitCode;
}
