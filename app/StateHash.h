#pragma once
// A 64-bit FNV-1a hash over a run's values, fed field by field in a fixed order. Floats are hashed
// by their bits (with -0 taken as 0), so two runs agree only when they agree exactly.
#include <cstdint>
#include <string>

class StateHash {
public:
    void Add(int64_t value);
    void Add(float value);
    void Add(bool value) { Add(static_cast<int64_t>(value ? 1 : 0)); }
    uint64_t value() const { return hash_; }
    // 16 lower-case hex digits.
    std::string Hex() const;

private:
    void Bytes(const void* data, size_t size);
    uint64_t hash_ = 0xcbf29ce484222325ull;
};
