#pragma once
// Every heap allocation of the process (the replaced global operator new counts them), so the
// simulation's warm frames can be shown to allocate nothing; and, to find what still does, the call
// stacks of the allocations made while recording is on (main thread; fixed storage).
#include <atomic>
#include <cstdint>

extern std::atomic<uint64_t> g_allocations;

void SetAllocationSiteRecording(bool on);
// Adds the stacks recorded since the last call to table 0 or 1 (frames of play, frames between
// fights), once a frame's kind is known.
void KeepAllocationSites(int table);
// The `most` most frequent stacks of a table, each as "allocations=N" then one symbol line per frame.
void PrintAllocationSites(int fd, int most, int table = 0);
