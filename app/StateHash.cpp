/*
 * Folds values into hash_ byte by byte, so the order of the Add calls matters as much as the
 * values.
 */
#include "StateHash.h"

#include <cstring>

#include <fmt/format.h>

void StateHash::Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash_ ^= p[i];
        hash_ *= 0x100000001b3ull;
    }
}

void StateHash::Add(int64_t value) {
    unsigned char bytes[8];
    // Low byte first by shifting, whatever the host's byte order.
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(static_cast<uint64_t>(value) >> (8 * i));
    Bytes(bytes, sizeof bytes);
}

void StateHash::Add(float value) {
    // -0.0f compares equal to 0.0f, so this clears its sign bit.
    if (value == 0.0f) value = 0.0f;
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Add(static_cast<int64_t>(bits));
}

std::string StateHash::Hex() const {
    return fmt::format("{:016x}", hash_);
}
