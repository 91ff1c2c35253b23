#pragma once
// A sphere; a non-uniformly scaled object scales it by its largest scale component.
#include <string_view>

#include "physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    // Local units, >= 0.
    float radius = 0.5f;

    void DescribeShape(ColliderShape& shape) const override;
    std::string_view TypeName() const override { return "SphereCollider"; }
};

} // namespace engine
