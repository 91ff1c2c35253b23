// The replaced allocation functions live in their own file so that no caller inlines them (the
// array and aligned forms reach the plain ones through the library's defaults).
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#include <execinfo.h>
#include <cstdio>
#include <cstring>
std::atomic<uint64_t> g_allocations{0};
bool g_traceOn = false;
namespace { struct Rec { void* f[24]; int n; long count; }; Rec g_recs[4096]; int g_nrec = 0; bool g_in = false;
} void DumpAllocTrace() { {
  // sort by count
  for (int i=0;i<g_nrec;i++) for (int j=i+1;j<g_nrec;j++) if (g_recs[j].count>g_recs[i].count) std::swap(g_recs[i],g_recs[j]);
  for (int i=0;i<g_nrec;i++) { fprintf(stderr,"=== %ld\n", g_recs[i].count); backtrace_symbols_fd(g_recs[i].f+1, g_recs[i].n-1, 2);} } }

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_traceOn && !g_in) { g_in = true; Rec r; r.n = backtrace(r.f, 24); r.count=1; int k=0; for (;k<g_nrec;k++) if (g_recs[k].n==r.n && !memcmp(g_recs[k].f,r.f,sizeof(void*)*r.n)) { g_recs[k].count++; break; }
      if (k==g_nrec && g_nrec<4096) g_recs[g_nrec++]=r; g_in=false; }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
