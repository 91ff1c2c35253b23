#pragma once
// An axis-aligned box in world space, as min and max corners.
#include "math/Types.h"

namespace engine {

struct Aabb {
    Vec3 min{0.0f};
    Vec3 max{0.0f};

    Vec3 Centre() const { return (min + max) * 0.5f; }
    Vec3 Size() const { return max - min; }
};

} // namespace engine
