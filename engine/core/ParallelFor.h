#pragma once
// Runs job(0) .. job(count - 1) over the machine's cores, the calling thread taking part, and
// returns when all are done. For independent pieces of load-time work (navigation tiles, sound
// synthesis) that share only read-only input; jobs must not touch the runtime, and lines they log
// are best held in a LogCapture and written afterwards in job order.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace engine {

template <typename F> void ParallelFor(size_t count, F&& job) {
    const size_t workers = std::min<size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < count;) job(i);
    };
    std::vector<std::thread> threads;
    for (size_t i = 1; i < workers; ++i) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
}

} // namespace engine
