/*
 * Copies the box's current fields into a description for the world.
 */
#include "physics/BoxCollider.h"

namespace engine {

void BoxCollider::DescribeShape(ColliderShape& shape) const {
    shape.type = ShapeType::Box;
    shape.centre = centre;
    shape.size = size;
}

} // namespace engine
