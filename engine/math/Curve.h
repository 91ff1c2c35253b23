#pragma once
// A keyframed float curve, as content authors draw them for falloffs, spawn rates and animation
// tweaks. Between two keys the value follows a cubic Hermite segment; outside the keys it holds the
// first or last value.
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.0f; // curve time (usually seconds or a normalised [0, 1] parameter)
    float value = 0.0f;
    // Slopes in value per unit of time, arriving at and leaving the key. An infinite tangent on
    // either side of a segment makes it stepped: it holds the left key's value until the right key.
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    bool operator==(const Keyframe&) const = default;
};

class Curve {
public:
    Curve() = default;
    // Keys in any order; they are sorted, and a key whose time is already taken is dropped.
    explicit Curve(const std::vector<Keyframe>& keys);

    // Inserts key in time order and returns its index, or -1 when a key already sits at that time
    // or the time is not finite (such a key would make a zero-length or unreachable segment).
    int AddKey(const Keyframe& key);
    const std::vector<Keyframe>& Keys() const { return keys_; }

    // 0 for an empty curve. Allocation-free.
    float Evaluate(float time) const;
    // Time of the last key (0 when empty).
    float Length() const;

    // A straight segment from (t0, v0) to (t1, v1); one key at (t0, v0) when t0 == t1.
    static Curve Linear(float t0, float v0, float t1, float v1);
    // A single key at time 0: the value everywhere.
    static Curve Constant(float value);
    // Flat at both ends, so the value eases out of v0 and into v1; one key at (t0, v0) when t0 == t1.
    static Curve EaseInOut(float t0, float v0, float t1, float v1);

    bool operator==(const Curve&) const = default;

private:
    std::vector<Keyframe> keys_; // sorted by time, times distinct and finite
};

} // namespace engine
