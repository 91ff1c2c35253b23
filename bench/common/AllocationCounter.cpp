// The replaced allocation functions live in their own file so that no caller inlines them (the
// array and aligned forms reach the plain ones through the library's defaults).
#include "AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

std::atomic<uint64_t> g_allocations{0};

namespace {

// Distinct call stacks of the allocations made while recording, in fixed storage (recording must
// not allocate through the function it watches).
constexpr int kMaxFrames = 24;
constexpr int kMaxSites = 4096;
struct Site {
    void* frames[kMaxFrames];
    int depth;
    uint64_t count;
};
Site g_sites[kMaxSites];
int g_siteCount = 0;
bool g_recording = false;
bool g_inRecord = false; // the stack walk may itself allocate on its first use

void Record() {
    g_inRecord = true;
    Site s;
    s.depth = backtrace(s.frames, kMaxFrames);
    s.count = 1;
    int k = 0;
    for (; k < g_siteCount; ++k)
        if (g_sites[k].depth == s.depth &&
            std::memcmp(g_sites[k].frames, s.frames, sizeof(void*) * static_cast<size_t>(s.depth)) == 0) {
            ++g_sites[k].count;
            break;
        }
    if (k == g_siteCount && g_siteCount < kMaxSites) g_sites[g_siteCount++] = s;
    g_inRecord = false;
}

} // namespace

void SetAllocationSiteRecording(bool on) { g_recording = on; }

void PrintAllocationSites(int fd, int most) {
    std::sort(g_sites, g_sites + g_siteCount, [](const Site& a, const Site& b) { return a.count > b.count; });
    for (int i = 0; i < g_siteCount && i < most; ++i) {
        char line[64];
        const int n = std::snprintf(line, sizeof line, "allocations=%llu\n",
                                    static_cast<unsigned long long>(g_sites[i].count));
        if (n > 0 && write(fd, line, static_cast<size_t>(n)) < 0) return;
        // The first frame is Record itself.
        backtrace_symbols_fd(g_sites[i].frames + 1, g_sites[i].depth - 1, fd);
    }
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_recording && !g_inRecord) Record();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
// The no-throw form too (the standard library's temporary buffers use it): with only the plain
// form replaced, a sanitizer's own no-throw allocation would be freed by the replaced delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_recording && !g_inRecord) Record();
    return std::malloc(size ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
