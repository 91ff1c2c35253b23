// bench-menus: the world map scene headless, with each menu opened over it in turn — the map with
// its currency bar, the options, the feedback screen, the end-of-level screen and the loading
// screen — then the pause menu over the first level, standing still, and the map again after that
// level was left; it counts the heap allocations of every frame, drawing included (the null
// renderer still builds the draw list and the interface's meshes). Per menu, as name=value lines:
//   <menu>_open_allocations       allocations in the frames of its opening (a second; for the
//                                 map three, its first bar animation and the save at its end)
//   <menu>_allocations_per_frame  mean over the kSettledFrames after that
//   <menu>_allocations_max        the most in one of those frames
// --check exits 1 when a settled frame of any menu allocated (the test suite runs it).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "AppOptions.h"
#include "GameApp.h"
#include "core/Runtime.h"
#include "core/RuntimeSystem.h"
#include "render/RenderSystem.h"
#include "ui/Menu.h"
#include "ui/MenuType.h"
#include "ui/MenuWorldMap.h"
#include "ui/MenusController.h"
#include "progression/LevelNode.h"
#include "session/SinglePlayerLevelManager.h"

namespace {

constexpr int kOpenFrames = 60;     // a second at 1/60 s: every menu's transition is shorter
constexpr int kMapOpenFrames = 180; // the first showing of the map also animates a bar for 2 s
constexpr int kSettledFrames = 300;

uint64_t Allocations() { return g_allocations.load(std::memory_order_relaxed); }

struct Figures {
    std::string name;
    uint64_t openAllocations = 0;
    uint64_t settledAllocations = 0;
    uint64_t settledMax = 0;
};

Menu* MapMenu(MenusController& m) { return m.GetMenu(MenuType::WORLD_MAP); }

bool MapOpen(MenusController& m) {
    const Menu* map = MapMenu(m);
    return m.curMenuType == MenuType::WORLD_MAP && map && map->isOpen;
}

// Opens one menu after another once the map is up, and counts what each frame allocates.
class MenuTour : public engine::RuntimeSystem {
public:
    struct Stop {
        const char* name;
        int openFrames;
        std::function<void(MenusController&)> open;
        std::function<void(MenusController&)> close;
        // Counting starts once this holds (then `arm` runs): for a menu opened inside a level.
        std::function<bool(MenusController&)> armed = [](MenusController&) { return true; };
        std::function<void(MenusController&)> arm = [](MenusController&) {};
    };

    MenuTour() {
        const auto none = [](MenusController&) {};
        const auto backToMap = [](MenusController& m) { m.OpenWorldMapMenu(); };
        stops_ = {
            {"map", kMapOpenFrames, none, none}, // with its currency bar
            {"options", kOpenFrames, [](MenusController& m) { m.OpenOptionsMenu(); }, backToMap},
            {"feedback", kOpenFrames, [](MenusController& m) { m.OpenFeedbackMenu(); }, backToMap},
            {"death", kOpenFrames, [](MenusController& m) { m.OpenDeathMenu(); }, backToMap},
            {"loading", kOpenFrames,
             [](MenusController& m) {
                 // As a level press shows it: the map closes and no menu type is current.
                 m.CloseCurrentMenu();
                 m.ShowCurrencyMenu(false);
                 m.curMenuType = MenuType::LENGTH;
                 if (Menu* loading = m.loadingMenu.Get()) loading->OpenMenu();
             },
             [](MenusController& m) {
                 m.CloseLoadingScreen();
                 m.OpenWorldMapMenu();
             }},
            // The pause menu over a level standing still: the first level is pressed, paused as
            // soon as it plays, and left, which ends it as a death would and goes back to the map.
            {"pause", kOpenFrames,
             [](MenusController& m) {
                 auto* map = dynamic_cast<MenuWorldMap*>(MapMenu(m));
                 if (LevelNode* node = map ? map->HighestPlayableNode() : nullptr) m.PlayPressed(*node);
             },
             [](MenusController& m) { m.LeaveLevel(); },
             [](MenusController& m) { return m.LevelRunning() && SinglePlayerLevelManager::roomsEntered >= 1; },
             [](MenusController& m) { m.PauseGame(false); }},
            {"map_after_level", kMapOpenFrames, none, none},
        };
        figures_.reserve(stops_.size());
    }

    const std::vector<Figures>& figures() const { return figures_; }
    bool finished() const { return at_ >= stops_.size(); }

    void OnFrameEnd(engine::Runtime& runtime) override {
        const uint64_t now = Allocations();
        const uint64_t frame = now - last_;
        last_ = now;
        MenusController* menus = MenusController::Instance();
        if (finished() || !menus) return;
        Stop& stop = stops_[at_];
        switch (phase_) {
        case Phase::Waiting: // each stop starts from the map, open and still
            if (!MapOpen(*menus)) return;
            if (engine::RenderSystem* render = engine::RenderSystem::For(runtime)) render->SetDrawing(true);
            stop.open(*menus);
            phase_ = Phase::Arming;
            [[fallthrough]];
        case Phase::Arming:
            if (!stop.armed(*menus)) return;
            stop.arm(*menus);
            figures_.push_back({stop.name});
            frames_ = 0;
            phase_ = Phase::Counting;
            return;
        case Phase::Counting: break;
        }
        Figures& f = figures_.back();
        if (frames_ < stop.openFrames) {
            f.openAllocations += frame;
        } else {
            f.settledAllocations += frame;
            f.settledMax = std::max(f.settledMax, frame);
        }
        if (++frames_ < stop.openFrames + kSettledFrames) return;
        stop.close(*menus);
        phase_ = Phase::Waiting;
        if (++at_ == stops_.size()) runtime.RequestQuit();
    }

private:
    enum class Phase { Waiting, Arming, Counting };
    std::vector<Stop> stops_;
    std::vector<Figures> figures_;
    size_t at_ = 0;
    Phase phase_ = Phase::Waiting;
    int frames_ = 0;
    uint64_t last_ = 0;
};

MenuTour* g_tour = nullptr;

void AddTour(engine::Runtime& runtime) { runtime.AddSystem(g_tour); }

} // namespace

int main(int argc, char** argv) {
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else {
            std::fprintf(stderr, "usage: bench-menus [--check]\n");
            return 2;
        }
    }
    char pattern[] = "/tmp/bench-menus-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        std::perror("bench-menus: mkdtemp");
        return 1;
    }
    const std::filesystem::path dir(made);
    const std::string data = (dir / "data").string();
    // The answer to the analytics question is given, so that its panel does not cover the map.
    const char* args[] = {"breachline",         "--headless", "--deterministic", "--frames", "30000",
                          "--analytics-consent", "no",         "--data-dir",      data.c_str()};
    LaunchOptions options;
    std::ostringstream out, err;
    if (auto exit = ParseLaunchOptions(static_cast<int>(std::size(args)), args, options, out, err)) {
        std::fputs(err.str().c_str(), stderr);
        return *exit;
    }
    MenuTour tour;
    g_tour = &tour;
    GameApp::onRuntimeReady = &AddTour;
    const int code = GameApp(options).Run();
    GameApp::onRuntimeReady = nullptr;
    g_tour = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (code != 0 || !tour.finished()) {
        std::fprintf(stderr, "bench-menus: the run ended (status %d) before every menu was open\n", code);
        return 1;
    }
    bool allocating = false;
    for (const Figures& f : tour.figures()) {
        std::printf("%s_open_allocations=%llu\n", f.name.c_str(), static_cast<unsigned long long>(f.openAllocations));
        std::printf("%s_allocations_per_frame=%.3f\n", f.name.c_str(),
                    static_cast<double>(f.settledAllocations) / kSettledFrames);
        std::printf("%s_allocations_max=%llu\n", f.name.c_str(), static_cast<unsigned long long>(f.settledMax));
        allocating = allocating || f.settledMax > 0;
    }
    if (check && allocating) {
        std::fprintf(stderr, "bench-menus: a menu allocated in a frame after it had opened\n");
        return 1;
    }
    return 0;
}
