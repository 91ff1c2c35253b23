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
struct Table {
    Site sites[kMaxSites];
    int count = 0;

    void Add(const Site& s) {
        int k = 0;
        for (; k < count; ++k)
            if (sites[k].depth == s.depth &&
                std::memcmp(sites[k].frames, s.frames, sizeof(void*) * static_cast<size_t>(s.depth)) == 0) {
                sites[k].count += s.count;
                return;
            }
        if (count < kMaxSites) sites[count++] = s;
    }
};
// The frame under way is recorded apart and added to its table once the frame says what it was.
Table g_frame;
Table g_tables[2];
bool g_recording = false;
bool g_inRecord = false; // the stack walk may itself allocate on its first use

void Record() {
    g_inRecord = true;
    Site s;
    s.depth = backtrace(s.frames, kMaxFrames);
    s.count = 1;
    g_frame.Add(s);
    g_inRecord = false;
}

} // namespace

void SetAllocationSiteRecording(bool on) { g_recording = on; }

void KeepAllocationSites(int table) {
    for (int i = 0; i < g_frame.count; ++i) g_tables[table].Add(g_frame.sites[i]);
    g_frame.count = 0;
}

void PrintAllocationSites(int fd, int most, int table) {
    Table& t = g_tables[table];
    std::sort(t.sites, t.sites + t.count, [](const Site& a, const Site& b) { return a.count > b.count; });
    for (int i = 0; i < t.count && i < most; ++i) {
        char line[64];
        const int n = std::snprintf(line, sizeof line, "allocations=%llu\n",
                                    static_cast<unsigned long long>(t.sites[i].count));
        if (n > 0 && write(fd, line, static_cast<size_t>(n)) < 0) return;
        // The first frame is Record itself.
        backtrace_symbols_fd(t.sites[i].frames + 1, t.sites[i].depth - 1, fd);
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
