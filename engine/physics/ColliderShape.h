#pragma once
// The shape of a collider, in the local space of the object it belongs to. The object's scale is
// applied on top by PhysicsWorld::SetPose.
#include <cstdint>
#include <string_view>
#include <vector>

#include "math/Types.h"

namespace engine {

enum class ShapeType : uint8_t { Box, Sphere, Capsule, TriangleMesh };

struct ColliderShape {
    ShapeType type = ShapeType::Box;
    // Offset of the shape from the object's origin, local units. Applies to every type.
    Vec3 centre{0.0f};
    // Box: full size along local x, y and z, units, each >= 0 (0 gives a flat box).
    Vec3 size{1.0f};
    // Sphere and Capsule: units, >= 0.
    float radius = 0.5f;
    // Capsule: full height along its axis including both caps, units, >= 0. Below 2 * radius the
    // capsule is a sphere of that radius.
    float height = 2.0f;
    // Capsule: local axis of the height, 0 = x, 1 = y, 2 = z.
    int direction = 1;
    // TriangleMesh: local positions and three indices into them per triangle. Meshes are surfaces,
    // hit from both sides; they are meant for static level geometry.
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;

    static ColliderShape Box(Vec3 centre, Vec3 size);
    static ColliderShape Sphere(Vec3 centre, float radius);
    static ColliderShape Capsule(Vec3 centre, float radius, float height, int direction = 1);
    static ColliderShape TriangleMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);

    // Same type, centre and sizes; the triangles are not compared. Inline: the physics system asks
    // it of every collider on every sync.
    bool SameDimensions(const ColliderShape& o) const {
        return type == o.type && centre == o.centre && size == o.size && radius == o.radius && height == o.height &&
               direction == o.direction;
    }

    // Empty when the world can use the shape; otherwise the reason it cannot, for the caller's error
    // line (the caller knows which object and file it came from).
    std::string_view Problem() const;
};

} // namespace engine
