/*
 * Describes the collider as a sphere, handing over centre and radius unscaled.
 */
#include "physics/SphereCollider.h"

namespace engine {

void SphereCollider::DescribeShape(ColliderShape& shape) const {
    shape.type = ShapeType::Sphere;
    shape.centre = centre;
    shape.radius = radius;
}

} // namespace engine
