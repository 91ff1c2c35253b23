#include "math/Random.h"

#include <cmath>

namespace engine {

namespace {

constexpr uint32_t kMax24 = 0xFFFFFFu;

// One step of a splitmix-style mixer: spreads nearby seeds over unrelated states.
uint32_t MixSeed(uint32_t& counter) {
    counter += 0x9E3779B9u;
    uint32_t z = counter;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}

} // namespace

void Random::InitState(int32_t seed) {
    uint32_t counter = static_cast<uint32_t>(seed);
    RandomState state;
    state.x = MixSeed(counter);
    state.y = MixSeed(counter);
    state.z = MixSeed(counter);
    state.w = MixSeed(counter);
    SetState(state);
}

void Random::SetState(const RandomState& state) {
    if (state == RandomState{}) {
        InitState(0);
        return;
    }
    state_ = state;
}

uint32_t Random::NextUInt() {
    uint32_t t = state_.x ^ (state_.x << 11);
    state_.x = state_.y;
    state_.y = state_.z;
    state_.z = state_.w;
    state_.w = state_.w ^ (state_.w >> 19) ^ t ^ (t >> 8);
    return state_.w;
}

int32_t Random::Range(int32_t min, int32_t max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Multiply-shift instead of modulo: the high bits of xorshift are the better ones.
    const uint64_t offset = (static_cast<uint64_t>(NextUInt()) * span) >> 32;
    return static_cast<int32_t>(static_cast<int64_t>(min) + static_cast<int64_t>(offset));
}

float Random::MapToRange(uint32_t raw24, float min, float max) {
    raw24 &= kMax24;
    if (raw24 == kMax24) return max; // min + (max - min) * 1 can miss max by a rounding step
    const float t = static_cast<float>(raw24) / static_cast<float>(kMax24);
    const float value = min + (max - min) * t;
    const float lo = min < max ? min : max;
    const float hi = min < max ? max : min;
    return value < lo ? lo : (value > hi ? hi : value);
}

float Random::Range(float min, float max) { return MapToRange(NextUInt() >> 8, min, max); }

float Random::Value() { return Range(0.0f, 1.0f); }

// The shapes below sample by rejection from the enclosing cube: only comparisons and (for the
// normalised ones) sqrt, which IEEE arithmetic rounds the same everywhere. The expected number of
// tries is under 2 for the circle and sphere and about 3 for the rotation.
Vec2 Random::InsideUnitCircle() {
    for (;;) {
        const float x = Signed();
        const float y = Signed();
        const Vec2 p(x, y);
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec3 Random::SignedVec3() {
    // Separate statements: the evaluation order of constructor arguments is unspecified.
    const float x = Signed();
    const float y = Signed();
    const float z = Signed();
    return Vec3(x, y, z);
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        const Vec3 p = SignedVec3();
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec3 Random::OnUnitSphere() {
    for (;;) {
        const Vec3 p = SignedVec3();
        const float sqrLength = glm::dot(p, p);
        // Points near the centre would normalise badly.
        if (sqrLength <= 1.0f && sqrLength > 1e-6f) return p / std::sqrt(sqrLength);
    }
}

Quat Random::RotationUniform() {
    for (;;) {
        // One statement per draw: the order of draws is part of the sequence.
        const float x = Signed();
        const float y = Signed();
        const float z = Signed();
        const float w = Signed();
        const float sqrLength = x * x + y * y + z * z + w * w;
        if (sqrLength <= 1.0f && sqrLength > 1e-6f) {
            const float inverse = 1.0f / std::sqrt(sqrLength);
            return Quat(w * inverse, x * inverse, y * inverse, z * inverse);
        }
    }
}

Random& Random::Shared() {
    static Random shared;
    return shared;
}

} // namespace engine
