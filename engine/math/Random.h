#pragma once
// The game's seeded pseudo-random generator (xorshift128). The state advances with integer
// arithmetic only and the float draws use no library maths beyond sqrt, so one seed gives the same
// sequence on every platform; saving State() and restoring it with SetState() resumes a sequence.
#include <cstdint>

#include "math/Types.h"

namespace engine {

struct RandomState {
    uint32_t x = 0, y = 0, z = 0, w = 0;
    bool operator==(const RandomState&) const = default;
};

class Random {
public:
    explicit Random(int32_t seed = 0) { InitState(seed); }

    void InitState(int32_t seed);
    RandomState State() const { return state_; }
    // An all-zero state would only ever give zeros; it is replaced by the state of seed 0.
    void SetState(const RandomState& state);

    // The next raw 32 bits.
    uint32_t NextUInt();
    // In [min, max); min when max <= min.
    int32_t Range(int32_t min, int32_t max);
    // In [min, max], both ends reachable (a reversed range draws from [max, min]).
    float Range(float min, float max);
    // In [0, 1], both ends reachable.
    float Value();
    Vec2 InsideUnitCircle();
    Vec3 InsideUnitSphere();
    Vec3 OnUnitSphere();
    // Uniformly distributed over all orientations.
    Quat RotationUniform();

    // Maps the low 24 bits of raw24 onto [min, max]: 0 gives min, 2^24 - 1 gives max exactly.
    static float MapToRange(uint32_t raw24, float min, float max);

    // The process-wide generator the game draws from (seed 0 until the game seeds it). Not
    // thread-safe: draw from the main thread only.
    static Random& Shared();

private:
    // A float in [-1, 1].
    float Signed() { return Range(-1.0f, 1.0f); }
    Vec3 SignedVec3();

    RandomState state_;
};

} // namespace engine
