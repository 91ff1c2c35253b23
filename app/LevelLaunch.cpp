#include "LevelLaunch.h"

#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "content/TemplateLibrary.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "progression/GameData.h"
#include "enemies/BossFightLog.h"
#include "services/RunReport.h"
#include "services/RunSummary.h"
#include "store/DurableFile.h"
#include "session/LevelCatalog.h"
#include "session/LevelGenerator.h"
#include "session/SinglePlayerGameController.h"
#include "session/SinglePlayerLevelManager.h"
#include "ui/MenusController.h"

namespace {

// The figures the level flow adds to the report, kept until Finish writes them.
struct LevelFigures {
    int node = -1;
    int seed = 0;
    int rooms = 0;
    std::optional<float> progress;
    bool quitAfterLevel = false;
    bool printOnly = false;
    int levelNodes = 0; // level nodes in the catalog, for the saved progress in the report
};
LevelFigures figures;
engine::Runtime* launchRuntime = nullptr;

void OnGenerated(SinglePlayerLevelManager& level) {
    figures.seed = level.seed;
    figures.rooms = static_cast<int>(level.roomDefinitions.size());
    if (!figures.printOnly) return;
    // Standard output carries only the chain; every log line goes to standard error.
    std::cout << LevelGenerator::ToJson(level.lastInput(), level.lastLinks()).dump(2) << std::endl;
    if (launchRuntime) launchRuntime->RequestQuit();
}

void OnLevelEnded(float progress) { figures.progress = progress; }

} // namespace

LevelLaunch::~LevelLaunch() {
    if (watching_) runtime_.RemoveSystem(this);
    SinglePlayerLevelManager::onGenerated = nullptr;
    SinglePlayerLevelManager::onLevelEnded = nullptr;
    SinglePlayerLevelManager::generateOnly = false;
    SinglePlayerLevelManager::arenaEnemies.clear();
    MenusController::onLevelResult = nullptr;
    MenusController::onLevelAbandoned = nullptr;
    launchRuntime = nullptr;
}

std::optional<int> LevelLaunch::Begin(const std::filesystem::path& contentDir, const engine::TypeRegistry& registry,
                                      bool headless) {
    RunReport::Reset();
    BossFightLog::Reset();
    figures = LevelFigures{};
    launchRuntime = &runtime_;
    SinglePlayerLevelManager::onGenerated = &OnGenerated;
    SinglePlayerLevelManager::onLevelEnded = &OnLevelEnded;
    std::vector<LevelParameters> levels;
    std::string error;
    const bool loaded = LevelCatalog::Load(contentDir, registry, levels, error);
    if (loaded) figures.levelNodes = static_cast<int>(levels.size());
    // Headless, a level that cannot be played ends the run, wherever it was started (--level, or the
    // pilot on the map); a window shows why and goes back to the map.
    if (headless)
        MenusController::onLevelAbandoned = [this](int nodeId, const std::string&) {
            if (contentFailed_) return;
            contentFailed_ = true;
            engine::Log::ErrorF("cannot play level {}: its content failed to load (see the error above); the run stops",
                                nodeId);
            runtime_.RequestQuit();
        };
    if (options_.level < 0) return std::nullopt;
    if (!loaded) {
        engine::Log::Error(error);
        return 1;
    }
    const LevelParameters* level = LevelCatalog::Find(levels, options_.level);
    if (!level) {
        std::cerr << "breachline: --level " << options_.level << ": no level node has that id (" << levels.size()
                  << " levels in " << LevelCatalog::kResourcePath << ")\n";
        return 2;
    }
    MenusController* menus = MenusController::Instance();
    if (!menus || !SinglePlayerGameController::Instance()) {
        engine::Log::Error("cannot start a level: scene 0 has no MenusController or SinglePlayerGameController");
        return 1;
    }
    figures.node = level->nodeID;
    figures.printOnly = options_.printLevel;
    // A headless level run is one attempt: it ends with the level.
    figures.quitAfterLevel = headless;
    SinglePlayerLevelManager::generateOnly = options_.printLevel;
    SinglePlayerLevelManager::arenaEnemies = options_.arena;
    SinglePlayerGameController::nextSessionName = options_.sessionName;
    MenusController::onLevelResult = [](int, float) {
        if (figures.quitAfterLevel && launchRuntime) launchRuntime->RequestQuit();
    };
    menus->PlayPressed(*level);
    // Without a player to see it, a level that cannot be played would otherwise run on forever.
    if (headless) {
        runtime_.AddSystem(this);
        watching_ = true;
    }
    return std::nullopt;
}

void LevelLaunch::OnFrameEnd(engine::Runtime& runtime) {
    if (contentFailed_) return;
    const engine::TemplateLibrary* library = engine::TemplateLibrary::Current();
    const bool templateFailed = library && library->failureCount() > 0;
    if (!templateFailed && runtime.sceneLoadFailures() == 0) return;
    contentFailed_ = true;
    engine::Log::ErrorF("cannot play level {}: {} failed to load (see the error above); the run stops",
                        options_.level, templateFailed ? "a template" : "a scene");
    runtime.RequestQuit();
}

bool LevelLaunch::Finish(uint64_t frames, double wallSeconds) const {
    if (options_.reportFile.empty()) return true;
    nlohmann::json report = RunReport::Data().is_object() ? RunReport::Data() : nlohmann::json::object();
    report["node"] = figures.node;
    report["sessionName"] = SinglePlayerLevelManager::sessionName;
    report["seed"] = figures.seed;
    report["rooms"] = figures.rooms;
    report["roomsEntered"] = SinglePlayerLevelManager::roomsEntered;
    report["progress"] = figures.progress ? nlohmann::json(*figures.progress) : nlohmann::json(nullptr);
    report["frames"] = frames;
    report["simSeconds"] = runtime_.time().time;
    report["wallSeconds"] = wallSeconds;
    report["errors"] = engine::Log::ErrorCount();
    if (!report.contains("recap")) report["recap"] = nlohmann::json::array(); // no player took a hit
    report["summary"] = RunSummary::FromReport(report, runtime_.time().time);
    // The saved progress as the store holds it now (nodes by id, as many as the catalog has).
    nlohmann::json nodeProgress = nlohmann::json::array();
    for (int node = 0; node < figures.levelNodes; ++node) nodeProgress.push_back(GameData::GetNodeProgress(node));
    report["save"] = {{"levelReached", GameData::GetHighestLevel()},
                      {"nodeProgress", std::move(nodeProgress)},
                      {"soundOn", GameData::GetSoundStatus()}};
    // Whole or not at all: a kill or a full disk mid-write leaves the last good report in place.
    if (const engine::DurableWriteResult written = engine::DurableFile::Write(options_.reportFile, report.dump(2) + "\n");
        !written) {
        engine::Log::Error("--report: " + written.error);
        return false;
    }
    return true;
}
