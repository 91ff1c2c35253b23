#pragma once
// A path as corner points in a fixed buffer, so a query allocates nothing.
#include <array>
#include <cstdint>
#include <span>

#include "math/Types.h"

namespace engine {

enum class PathStatus : uint8_t {
    Complete, // reaches the end point (snapped onto the mesh)
    Partial,  // the end cannot be reached (or the path did not fit): leads as near to it as possible
    Invalid,  // no path: start or end is not near any mesh of the mask
};

// Complete and Partial both give corners the caller can follow.
constexpr bool PathUsable(PathStatus status) { return status != PathStatus::Invalid; }

struct NavPath {
    static constexpr int kMaxCorners = 128;

    std::array<Vec3, kMaxCorners> corners{}; // start first, end (or best guess) last
    int count = 0;
    PathStatus status = PathStatus::Invalid;
    int areaIndex = -1; // area whose mesh the path was found on

    std::span<const Vec3> Corners() const { return {corners.data(), static_cast<size_t>(count)}; }
    float Length() const; // metres along the corners
    void Clear() {
        count = 0;
        status = PathStatus::Invalid;
        areaIndex = -1;
    }
};

} // namespace engine
