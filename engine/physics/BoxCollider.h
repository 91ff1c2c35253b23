#pragma once
// A box around the object's origin (offset by centre), along the object's axes.
#include <string_view>

#include "physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    // Full size along local x, y and z, local units, each >= 0.
    Vec3 size{1.0f};

    void DescribeShape(ColliderShape& shape) const override;
    std::string_view TypeName() const override { return "BoxCollider"; }
};

} // namespace engine
