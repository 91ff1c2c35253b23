#pragma once
// The preference store's part of bench-core: TavPlayerPrefs::Save of a 200-key store (median and p99
// in microseconds, the flushes to disk included) beside a bare write and flush of the same bytes,
// and the allocations of frames in which nothing is saved.
namespace engine {
class Runtime;
class HeadlessDriver;
} // namespace engine

void BenchStore(engine::Runtime& runtime, engine::HeadlessDriver& driver);
