#include "WorldMapScene.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "AppOptions.h"
#include "GameApp.h"
#include "core/GameObject.h"
#include "core/Runtime.h"
#include "core/RuntimeSystem.h"
#include "platform/AppShell.h"
#include "render/RenderSystem.h"
#include "render/Renderer.h"
#include "ui/Menu.h"
#include "ui/MenuType.h"
#include "ui/MenusController.h"

namespace {

constexpr int kWarmFrames = 30;
// Drawn frames; at the menus' 30 a second, eight seconds of game time: the highest node's first
// bar animation, its end and the still map after it, as a player who has just started sees it.
constexpr int kFrames = 240;

// Processor time of the whole process (the rasteriser's threads included), in ms.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Deactivates the map's parts whose names, digits left off, are in the comma list `names`.
void Hide(engine::Runtime& runtime, std::string_view names) {
    engine::GameObject* map = runtime.Find("WorldMap");
    for (size_t i = 0; map && i < map->childCount(); ++i) {
        engine::GameObject* part = map->child(i);
        std::string_view name = part->name();
        name = name.substr(0, name.find_first_of("0123456789"));
        if (name == "Camera") continue;
        for (size_t at = 0; at < names.size();) {
            const size_t end = std::min(names.find(',', at), names.size());
            if (names.substr(at, end - at) == name) part->SetActive(false);
            at = end + 1;
        }
    }
}

// Once the map has opened, draws every frame and keeps the time each one took.
class MapSampler : public engine::RuntimeSystem {
public:
    MapSampler() {
        samples_.reserve(kFrames);
        cpu_.reserve(kFrames);
    }

    void OnFrameEnd(engine::Runtime& runtime) override {
        engine::RenderSystem* render = engine::RenderSystem::For(runtime);
        MenusController* menus = MenusController::Instance();
        const double cpuNow = ProcessCpuMs();
        const double frameCpu = cpuNow - cpuLast_;
        cpuLast_ = cpuNow;
        if (done() || !render || !menus) return;
        const Menu* map = menus->GetMenu(MenuType::WORLD_MAP);
        if (!drawing_) {
            if (menus->curMenuType != MenuType::WORLD_MAP || !map || !map->isOpen) return;
            render->SetDrawing(true); // headless runs draw only their pictures otherwise
            if (const char* hide = std::getenv("BENCH_MAP_HIDE")) Hide(runtime, hide);
            drawing_ = true;
            return;
        }
        // Menus draw at most 30 frames a second: the frames in between are not drawn at all.
        if (!render->drewLastFrame()) return;
        if (++frames_ > kWarmFrames) {
            samples_.push_back(render->lastRenderMs());
            cpu_.push_back(static_cast<float>(frameCpu));
        }
        drawCalls_ = render->renderer().Stats().drawCalls;
        if (done()) runtime.RequestQuit();
    }

    bool done() const { return samples_.size() >= static_cast<size_t>(kFrames); }
    std::vector<float>& samples() { return samples_; }
    std::vector<float>& cpu() { return cpu_; }
    uint32_t drawCalls() const { return drawCalls_; }

private:
    std::vector<float> samples_, cpu_; // per drawn frame: its render, its whole frame's processor time
    double cpuLast_ = 0;
    bool drawing_ = false;
    int frames_ = 0;
    uint32_t drawCalls_ = 0;
};

MapSampler* g_sampler = nullptr;

void AddSampler(engine::Runtime& runtime) { runtime.AddSystem(g_sampler); }

void RenderForReal(engine::AppOptions& shell) {
    shell.offscreen = true;
    shell.finishEachFrame = true; // the rasteriser's own threads' work counts
}

} // namespace

bool RunWorldMapScene(int width, int height, WorldMapFigures& out) {
    char pattern[] = "/tmp/bench-render-map-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        std::perror("bench-render: mkdtemp");
        return false;
    }
    const std::filesystem::path dir(made);
    const std::string data = (dir / "data").string();
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // A fresh data folder: the first showing of the map, node 1 lit. The analytics question is
    // answered so that its panel does not cover the map.
    const char* args[] = {"breachline",      "--headless", "--deterministic",     "--frames",
                          "3000",            "--window",   size.c_str(),          "--analytics-consent",
                          "no",              "--data-dir", data.c_str()};
    LaunchOptions options;
    std::ostringstream parsedOut, parsedErr;
    if (ParseLaunchOptions(static_cast<int>(std::size(args)), args, options, parsedOut, parsedErr)) {
        std::fputs(parsedErr.str().c_str(), stderr);
        return false;
    }
    MapSampler sampler;
    g_sampler = &sampler;
    GameApp::onRuntimeReady = &AddSampler;
    GameApp::onShellOptions = &RenderForReal;
    const int code = GameApp(options).Run();
    GameApp::onShellOptions = nullptr;
    GameApp::onRuntimeReady = nullptr;
    g_sampler = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (code != 0 || !sampler.done()) {
        std::fprintf(stderr, "bench-render: the world map at %s did not show for %d frames (status %d)\n",
                     size.c_str(), kFrames, code);
        return false;
    }
    std::vector<float>& samples = sampler.samples();
    std::sort(samples.begin(), samples.end());
    out.median = samples[samples.size() / 2];
    out.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    std::vector<float>& cpu = sampler.cpu();
    std::sort(cpu.begin(), cpu.end());
    out.cpuMedian = cpu[cpu.size() / 2];
    out.drawCalls = sampler.drawCalls();
    return true;
}
