#pragma once
// A capsule standing along one local axis (y unless told otherwise).
#include <string_view>

#include "physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    // Local units, >= 0; scaled by the largest scale component across the axis.
    float radius = 0.5f;
    // Full height along the axis including both caps, local units, >= 0. Below 2 * radius the
    // capsule is a sphere of that radius.
    float height = 2.0f;
    // Local axis of the height: 0 = x, 1 = y, 2 = z.
    int direction = 1;

    void DescribeShape(ColliderShape& shape) const override;
    std::string_view TypeName() const override { return "CapsuleCollider"; }
};

} // namespace engine
