#include "GameApp.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "DataDirectory.h"
#include "GameTypes.h"
#include "content/ContentProject.h"
#include "content/TemplateLibrary.h"
#include "content/TypeRegistry.h"
#include "core/HeadlessDriver.h"
#include "core/Log.h"
#include "core/Runtime.h"

namespace {

std::atomic<bool> g_stopRequested{false};

void OnStopSignal(int) { g_stopRequested = true; }

} // namespace

std::filesystem::path GameApp::DefaultContentDirectory() { return std::filesystem::path(BREACHLINE_SOURCE_DIR) / "content"; }

int GameApp::Run() {
    const std::filesystem::path contentDir =
        options_.contentDir.empty() ? DefaultContentDirectory() : std::filesystem::path(options_.contentDir);
    const std::filesystem::path dataDir =
        options_.dataDir.empty() ? DefaultDataDirectory() : std::filesystem::path(options_.dataDir);
    std::string whyNot;
    if (!EnsureDataDirectory(dataDir, whyNot)) {
        engine::Log::ErrorF("cannot use data folder {}: {}", dataDir.string(), whyNot);
        return 1;
    }

    engine::TypeRegistry& registry = engine::TypeRegistry::Global();
    RegisterGameTypes(registry);
    engine::TemplateLibrary library(contentDir, registry);
    engine::TemplateLibrary::SetCurrent(&library);
    engine::Runtime runtime;
    engine::Runtime::SetCurrent(&runtime);
    // Headless runs read game time wherever the wall clock would be read, so they repeat exactly.
    runtime.SetDeterministic(options_.headless);

    int exitCode = 0;
    if (!engine::ContentProject::Install(runtime, library) || runtime.scenes().empty()) {
        engine::Log::ErrorF("cannot boot: the content in {} has no usable scene list", contentDir.string());
        exitCode = 1;
    } else if (!runtime.LoadScene(0)) {
        exitCode = 1;
    } else {
        std::signal(SIGINT, OnStopSignal);
        std::signal(SIGTERM, OnStopSignal);
        engine::HeadlessDriver driver(runtime, options_.fixedDt);
        const auto frameBudget = std::chrono::duration<double>(options_.fixedDt);
        auto next = std::chrono::steady_clock::now();
        for (uint64_t frame = 0; options_.frames == 0 || frame < options_.frames; ++frame) {
            if (g_stopRequested) runtime.RequestQuit();
            if (runtime.quitRequested()) break;
            driver.Step();
            if (!options_.headless) {
                // Until the window arrives, a windowed run keeps to real time.
                next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameBudget);
                std::this_thread::sleep_until(next);
            }
        }
        runtime.SendAppQuit();
    }
    engine::Runtime::SetCurrent(nullptr);
    engine::TemplateLibrary::SetCurrent(nullptr);
    return exitCode;
}
