/*
 * Copies the capsule's fields as they are, in local units, without applying the object's scale.
 */
#include "physics/CapsuleCollider.h"

namespace engine {

void CapsuleCollider::DescribeShape(ColliderShape& shape) const {
    shape.type = ShapeType::Capsule;
    shape.centre = centre;
    shape.radius = radius;
    shape.height = height;
    shape.direction = direction;
}

} // namespace engine
