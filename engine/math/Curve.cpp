/*
 * Builds and samples keyframed curves. Construction and the factory functions go through AddKey,
 * which keeps times finite, sorted and distinct; Evaluate depends on this for its binary search
 * and for dividing by the gap between keys.
 */
#include "math/Curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool EarlierThan(const Keyframe& key, float time) { return key.time < time; }

Curve TwoKeys(float t0, float v0, float t1, float v1, float slope) {
    if (t0 == t1) return Curve({Keyframe{t0, v0, 0.0f, 0.0f}});
    return Curve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

} // namespace

Curve::Curve(const std::vector<Keyframe>& keys) {
    keys_.reserve(keys.size());
    // Of several keys at the same time, the first in the input wins.
    for (const Keyframe& key : keys) AddKey(key);
}

int Curve::AddKey(const Keyframe& key) {
    if (!std::isfinite(key.time)) return -1;
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time, EarlierThan);
    if (at != keys_.end() && at->time == key.time) return -1;
    const auto inserted = keys_.insert(at, key); // may reallocate: begin() only after it
    return static_cast<int>(inserted - keys_.begin());
}

float Curve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    // Written so that a NaN time lands on the first value rather than in the search.
    if (!(time > keys_.front().time)) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;

    // The two returns above leave time strictly between the first and last keys, so right is
    // neither begin nor end. A time exactly on a key makes it the left one, with s = 0.
    const auto right = std::upper_bound(keys_.begin(), keys_.end(), time,
                                        [](float t, const Keyframe& key) { return t < key.time; });
    const Keyframe& k1 = *right;
    const Keyframe& k0 = *(right - 1);
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

    // Hermite basis on s in [0, 1]; tangents are per unit of time, so they scale by the key gap.
    const float gap = k1.time - k0.time;
    const float s = (time - k0.time) / gap;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // With keys (0, 0) and (1, 1) and flat tangents, time 0.25 gives h01 = 0.15625, which is the
    // result.
    return h00 * k0.value + h10 * k0.outTangent * gap + h01 * k1.value + h11 * k1.inTangent * gap;
}

float Curve::Length() const { return keys_.empty() ? 0.0f : keys_.back().time; }

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // Giving both tangents the chord's slope reduces the cubic to a straight line; the equal-time
    // case must avoid the division.
    return TwoKeys(t0, v0, t1, v1, t0 == t1 ? 0.0f : (v1 - v0) / (t1 - t0));
}

Curve Curve::Constant(float value) { return Curve({Keyframe{0.0f, value, 0.0f, 0.0f}}); }

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) { return TwoKeys(t0, v0, t1, v1, 0.0f); }

} // namespace engine
