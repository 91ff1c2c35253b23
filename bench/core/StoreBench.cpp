#include "StoreBench.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "AllocationCounter.h"
#include "core/GameObject.h"
#include "core/HeadlessDriver.h"
#include "core/Runtime.h"
#include "progression/TavPlayerPrefs.h"
#include "store/PreferenceStore.h"

namespace {

using Clock = std::chrono::steady_clock;

double MicrosSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

// What the store does at the least: the same bytes written, flushed and renamed into place.
double RawWriteMicros(const std::filesystem::path& dir, const std::string& bytes) {
    const auto start = Clock::now();
    const std::filesystem::path tmp = dir / "raw.tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) {
        std::fprintf(stderr, "bench-core: cannot write %s\n", tmp.c_str());
        std::exit(1);
    }
    ::close(fd);
    std::filesystem::rename(tmp, dir / "raw.json");
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dfd);
    ::close(dfd);
    return MicrosSince(start);
}

} // namespace

void BenchStore(engine::Runtime& runtime, engine::HeadlessDriver& driver) {
    constexpr int kKeys = 200;
    constexpr int kSaves = 200;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / fmt::format("bench-core-store-{}", static_cast<long>(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        engine::PreferenceStore store;
        store.Open(dir);
        engine::PreferenceStore::SetCurrent(&store);
        // A store of the shape the game's grows into: progress per level, unlocks, a few texts.
        for (int i = 0; i < kKeys; ++i) {
            const std::string key = fmt::format("key{:03}", i);
            if (i % 3 == 0) store.SetFloat(key, 0.01f * static_cast<float>(i));
            else if (i % 3 == 1) store.SetInt(key, i * 7);
            else store.SetString(key, fmt::format("value of {}", i));
        }
        TavPlayerPrefs::Save();

        // The frame's side of a save (compose the text, hand it to the writer) and the time until
        // that generation is durable; each save is waited for before the next, so none replaces another.
        std::vector<double> saves, durable, raws, serialize;
        for (int i = 0; i < kSaves; ++i) {
            store.SetInt("key001", i); // a change, so every save writes
            const auto start = Clock::now();
            if (!TavPlayerPrefs::Save()) std::exit(1);
            saves.push_back(MicrosSince(start));
            if (!store.Flush()) std::exit(1);
            durable.push_back(MicrosSince(start));
            const auto composed = Clock::now();
            const std::string bytes = engine::PreferenceStore::Serialize(store.values());
            serialize.push_back(MicrosSince(composed));
            raws.push_back(RawWriteMicros(dir, bytes));
        }
        std::printf("store_keys=%d\n", kKeys);
        std::printf("store_save_frame_us_median=%.1f\n", Percentile(saves, 0.5));
        std::printf("store_save_frame_us_p99=%.1f\n", Percentile(saves, 0.99));
        std::printf("store_save_durable_us_median=%.1f\n", Percentile(durable, 0.5));
        std::printf("store_save_durable_us_p99=%.1f\n", Percentile(durable, 0.99));
        std::printf("store_serialize_us_median=%.1f\n", Percentile(serialize, 0.5));
        std::printf("raw_write_flush_us_median=%.1f\n", Percentile(raws, 0.5));
        std::printf("store_durable_over_raw_ratio=%.2f\n", Percentile(durable, 0.5) / Percentile(raws, 0.5));
        std::printf("store_frame_over_raw_ratio=%.3f\n", Percentile(saves, 0.5) / Percentile(raws, 0.5));

        // Frames with the preference layer live and nothing to save: no allocation at all, the
        // double cache's flush checks included (10 s of frames cross two flush times).
        engine::GameObject* prefs = runtime.CreateObject("PlayerPrefs");
        prefs->AddComponent<TavPlayerPrefs>();
        driver.Step(10);
        const uint64_t before = g_allocations;
        driver.Step(600);
        std::printf("store_frame_allocations_no_save=%llu\n", static_cast<unsigned long long>(g_allocations - before));
        engine::Runtime::Destroy(prefs);
        driver.Step();
        engine::PreferenceStore::SetCurrent(nullptr);
    }
    std::filesystem::remove_all(dir);
}
