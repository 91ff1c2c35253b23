#pragma once
// Every heap allocation of the process (the replaced global operator new counts them), so the
// simulation's warm frames can be shown to allocate nothing.
#include <atomic>
#include <cstdint>

extern std::atomic<uint64_t> g_allocations;
