#include "pilot/MapPilot.h"

#include <unistd.h>

#include <cstdint>

#include <vector>

#include "core/Runtime.h"
#include "progression/IGameData.h"
#include "progression/LevelNode.h"
#include "progression/WorldMapCharacter.h"
#include "services/RunReport.h"
#include "ui/MenuWorldMap.h"
#include "ui/MenusController.h"
#include "ui/ResumePrompt.h"

namespace {
// The process's resident memory now, in kB (0 when it cannot be read).
int64_t ResidentKb() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%ld %ld", &size, &resident) == 2;
    std::fclose(statm);
    return read ? static_cast<int64_t>(resident) * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}
} // namespace

void MapPilot::OnFrameEnd(engine::Runtime& runtime) {
    MenusController* menus = MenusController::Instance();
    if (!menus || menus->curMenuType != MenuType::WORLD_MAP) {
        onMap_ = false;
        return;
    }
    auto* map = dynamic_cast<MenuWorldMap*>(menus->GetMenu(MenuType::WORLD_MAP));
    if (!map || !map->isOpen) return;
    // Wait for the bar animation, the unlock and the character's walk.
    for (const auto& n : map->levelNodes)
        if (const LevelNode* node = n.Get(); node && node->Animating()) return;
    if (const WorldMapCharacter* c = WorldMapCharacter::Instance(); c && c->walking()) return;
    IGameData& data = IGameData::Current();
    if (!onMap_) {
        onMap_ = true;
        ++visits_;
        const int reached = data.GetHighestLevel();
        std::fprintf(out_, "map visit %d: levels passed %d, best progress", visits_, reached);
        for (int id = 0; id <= reached && id < static_cast<int>(map->levelNodes.size()); ++id)
            std::fprintf(out_, " %d:%.3f", id, static_cast<double>(data.GetNodeProgress(id)));
        std::fprintf(out_, "\n");
        std::fflush(out_);
        // On the map between levels the level's scene is gone: what is resident now should not grow
        // from one visit to the next (the soak compares them).
        nlohmann::json& visits = RunReport::Data()["mapVisits"];
        if (!visits.is_array()) visits = nlohmann::json::array();
        visits.push_back({{"visit", visits_}, {"levelsPassed", reached}, {"residentKb", ResidentKb()}});
    }
    if (started_ >= levels_) {
        runtime.RequestQuit();
        return;
    }
    // A run left in a level: the pilot answers the map's question as a player coming back would,
    // and plays it on (it counts as one of its levels). --no-resume drops it before the map opens.
    if (ResumePrompt* prompt = ResumePrompt::Instance(); prompt && prompt->shown()) {
        const SuspendRecord& r = *prompt->record();
        std::fprintf(out_, "resuming the suspended run: level %d from room %d (session %s)\n", r.nodeId, r.room + 1,
                     r.sessionName.c_str());
        std::fflush(out_);
        ++started_;
        prompt->Resume();
        return;
    }
    LevelNode* node = map->HighestPlayableNode();
    if (!node) {
        runtime.RequestQuit();
        return;
    }
    ++started_;
    node->PlayLevel();
}
