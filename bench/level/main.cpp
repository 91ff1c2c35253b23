// bench-level: the pilot plays the first N levels (--levels N, default 3) headless, deterministic,
// with no rendering backend, one level per child process so that each starts from a fresh process
// and its peak memory is its own. Per level it prints:
//   level<i>_sim_seconds, _wall_seconds, _speedup (simulated over wall time), _frame_us_median and
//   _frame_us_p99 (simulation part of the frame), _level_start_ms (from the start of the frame that
//   completes the level scene's load to the end of the first playable frame; the navigation meshes
//   are the build's baked ones, or with --navmesh kept the first level builds them and the later
//   ones read back what it kept, or with --navmesh build every level builds), _allocations_per_frame
//   (mean over the frames of play after the warm-up) with _frames_allocating_pct and _allocations_max, the same for the
//   frames between fights (room transitions, the level's end) as _between_fights_frames,
//   _between_fights_allocations_per_frame and _between_fights_allocations_max, _peak_rss_mb,
//   _progress, _frames
// as name=value lines. Options: --levels N, --fixed-dt S (default 1/60), --session-name XXXX,
// --navmesh baked|kept|build (default baked, as the game),
// --arena KIND:COUNT[,...] (one arena room of the first level instead, its figures under arena_), and
// --allocation-sites K, which also writes to standard error, per level, the K call stacks that
// allocated most often in warm frames of play, then those of the warm frames between fights. A level the pilot has not finished after 72,000 frames (20
// game minutes at 1/60 s) stops there and reports progress "none".
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AllocationCounter.h"
#include "AppOptions.h"
#include "GameApp.h"
#include "SimulationClock.h"

namespace {

uint64_t Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

} // namespace

namespace {

namespace fs = std::filesystem;

struct BenchOptions {
    int levels = 3;
    std::string fixedDt = "0.016666667";
    std::string sessionName = "BN4C";
    int allocationSites = 0;
    std::string arena; // --arena LIST: one arena room instead of the levels
    std::string navmesh = "baked";
};

bool ParseArgs(int argc, char** argv, BenchOptions& out) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--levels" && hasValue) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 1 || n > 100) return false;
            out.levels = static_cast<int>(n);
        } else if (arg == "--fixed-dt" && hasValue) {
            out.fixedDt = argv[++i];
        } else if (arg == "--session-name" && hasValue) {
            out.sessionName = argv[++i];
        } else if (arg == "--navmesh" && hasValue) {
            out.navmesh = argv[++i];
            if (out.navmesh != "baked" && out.navmesh != "kept" && out.navmesh != "build") return false;
        } else if (arg == "--arena" && hasValue) {
            out.arena = argv[++i];
        } else if (arg == "--allocation-sites" && hasValue) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 1 || n > 4096) return false;
            out.allocationSites = static_cast<int>(n);
        } else {
            return false;
        }
    }
    return true;
}

// Runs one level in this (child) process and exits with the game's status.
[[noreturn]] void RunLevel(const BenchOptions& bench, int level, const fs::path& dir) {
    // The pilot's room lines are not part of the benchmark's output.
    if (!std::freopen("/dev/null", "w", stdout)) std::_Exit(3);
    const std::string levelText = std::to_string(level);
    const std::string dataDir = (dir / "data").string();
    const std::string report = (dir / "report.json").string();
    std::vector<const char*> args = {"breachline", "--headless",          "--deterministic", "--autoplay",
                                     "--level",    levelText.c_str(),     "--session-name",  bench.sessionName.c_str(),
                                     "--fixed-dt", bench.fixedDt.c_str(), "--frames",        "72000",
                                     "--data-dir", dataDir.c_str(),       "--report",        report.c_str(),
                                     "--navmesh",  bench.navmesh.c_str()};
    if (!bench.arena.empty()) {
        args.push_back("--arena");
        args.push_back(bench.arena.c_str());
    }
    LaunchOptions options;
    std::ostringstream out, err;
    if (auto exit = ParseLaunchOptions(static_cast<int>(args.size()), args.data(), options, out, err)) {
        std::fputs(err.str().c_str(), stderr);
        std::_Exit(*exit);
    }
    SimulationClock::allocationCounter = &Allocations;
    if (bench.allocationSites > 0)
        SimulationClock::warmFrameHook = [](bool inFrame, bool betweenFights) {
            SetAllocationSiteRecording(inFrame);
            if (!inFrame) KeepAllocationSites(betweenFights ? 1 : 0);
        };
    GameApp app(options);
    const int code = app.Run();
    if (bench.allocationSites > 0) {
        std::fprintf(stderr, "level%d allocation sites in warm frames of play:\n", level);
        std::fflush(stderr);
        PrintAllocationSites(STDERR_FILENO, bench.allocationSites, 0);
        std::fprintf(stderr, "level%d allocation sites in warm frames between fights:\n", level);
        std::fflush(stderr);
        PrintAllocationSites(STDERR_FILENO, bench.allocationSites, 1);
    }
    std::fflush(nullptr);
    std::_Exit(code);
}

double Number(const nlohmann::json& j, const char* a, const char* b = nullptr) {
    const nlohmann::json* v = &j;
    if (!v->contains(a)) return 0;
    v = &(*v)[a];
    if (b) {
        if (!v->contains(b)) return 0;
        v = &(*v)[b];
    }
    return v->is_number() ? v->get<double>() : 0;
}

} // namespace

int main(int argc, char** argv) {
    BenchOptions bench;
    if (!ParseArgs(argc, argv, bench)) {
        std::fprintf(stderr,
                     "usage: bench-level [--levels N] [--fixed-dt S] [--session-name XXXX] [--navmesh baked|kept|build] "
                     "[--arena KIND:COUNT,...] [--allocation-sites K]\n");
        return 2;
    }
    const fs::path root = fs::temp_directory_path() / ("bench-level-" + std::to_string(getpid()));
    int failures = 0;
    std::printf("levels=%d\nfixed_dt=%s\n", bench.levels, bench.fixedDt.c_str());
    std::fflush(stdout);
    // An arena is one run on the first level's rooms, reported under "arena_".
    const int runs = bench.arena.empty() ? bench.levels : 1;
    for (int level = 0; level < runs; ++level) {
        const fs::path dir = root / std::to_string(level);
        fs::create_directories(dir / "data");
        // Each level has saved data of its own, but the navigation meshes the levels before it built
        // are there, as they are for a player: the first level starts cold, the rest warm.
        std::error_code copyError;
        if (fs::exists(root / "navmesh"))
            fs::copy(root / "navmesh", dir / "data" / "navmesh", fs::copy_options::recursive, copyError);
        const pid_t child = fork();
        if (child < 0) {
            std::perror("bench-level: fork");
            return 1;
        }
        if (child == 0) RunLevel(bench, level, dir);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        fs::copy(dir / "data" / "navmesh", root / "navmesh",
                 fs::copy_options::recursive | fs::copy_options::skip_existing, copyError);
        const std::string p = bench.arena.empty() ? "level" + std::to_string(level) + "_" : std::string("arena_");
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(dir / "report.json")) {
            std::printf("%sfailed=1\n", p.c_str());
            ++failures;
            continue;
        }
        std::ifstream in(dir / "report.json");
        const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
        const double sim = Number(report, "simSeconds");
        const double wall = Number(report, "wallSeconds");
        const double warm = Number(report, "frameAllocations", "warmFrames");
        std::printf("%ssim_seconds=%.2f\n", p.c_str(), sim);
        std::printf("%swall_seconds=%.3f\n", p.c_str(), wall);
        std::printf("%sspeedup=%.1f\n", p.c_str(), wall > 0 ? sim / wall : 0.0);
        std::printf("%sframes=%.0f\n", p.c_str(), Number(report, "frames"));
        std::printf("%sframe_us_median=%.1f\n", p.c_str(), Number(report, "frameMs", "median") * 1000.0);
        std::printf("%sframe_us_p99=%.1f\n", p.c_str(), Number(report, "frameMs", "p99") * 1000.0);
        std::printf("%sframe_us_max=%.1f\n", p.c_str(), Number(report, "frameMs", "max") * 1000.0);
        std::printf("%slevel_start_ms=%.1f\n", p.c_str(), Number(report, "frameMs", "levelStart"));
        std::printf("%sallocations_per_frame=%.3f\n", p.c_str(), Number(report, "frameAllocations", "mean"));
        std::printf("%sframes_allocating_pct=%.2f\n", p.c_str(),
                    warm > 0 ? 100.0 * Number(report, "frameAllocations", "framesAllocating") / warm : 0.0);
        std::printf("%sallocations_max=%.0f\n", p.c_str(), Number(report, "frameAllocations", "max"));
        std::printf("%sbetween_fights_frames=%.0f\n", p.c_str(), Number(report, "frameAllocations", "betweenFightsFrames"));
        std::printf("%sbetween_fights_allocations_per_frame=%.3f\n", p.c_str(),
                    Number(report, "frameAllocations", "betweenFightsMean"));
        std::printf("%sbetween_fights_allocations_max=%.0f\n", p.c_str(),
                    Number(report, "frameAllocations", "betweenFightsMax"));
        std::printf("%speak_rss_mb=%.1f\n", p.c_str(), static_cast<double>(usage.ru_maxrss) / 1024.0);
        const nlohmann::json progress = report.contains("progress") ? report["progress"] : nlohmann::json();
        std::printf("%sprogress=%s\n", p.c_str(), progress.is_number() ? progress.dump().c_str() : "none");
        std::fflush(stdout);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return failures == 0 ? 0 : 1;
}
