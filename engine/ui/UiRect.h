#pragma once
// An axis-aligned rectangle of the interface, y up.
#include "math/Types.h"

namespace engine {

struct UiRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};

    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    // Edges count as inside, so a point on a shared edge hits the element drawn on top.
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    // The point at normalised coordinates (0, 0) bottom left .. (1, 1) top right.
    Vec2 PointAt(Vec2 normalised) const { return min + size() * normalised; }
};

} // namespace engine
