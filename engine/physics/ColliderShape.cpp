/*
 * Builds shape descriptions and judges whether their numbers are usable. The factories set the
 * fields their type uses, leave the rest at the defaults and accept any input; Problem is the
 * separate check, and it looks only at the centre and the fields of the current type.
 */
#include "ColliderShape.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace engine {

namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

ColliderShape ColliderShape::Box(Vec3 centre, Vec3 size) {
    ColliderShape shape;
    shape.type = ShapeType::Box;
    shape.centre = centre;
    shape.size = size;
    return shape;
}

ColliderShape ColliderShape::Sphere(Vec3 centre, float radius) {
    ColliderShape shape;
    shape.type = ShapeType::Sphere;
    shape.centre = centre;
    shape.radius = radius;
    return shape;
}

ColliderShape ColliderShape::Capsule(Vec3 centre, float radius, float height, int direction) {
    ColliderShape shape;
    shape.type = ShapeType::Capsule;
    shape.centre = centre;
    shape.radius = radius;
    shape.height = height;
    shape.direction = direction;
    return shape;
}

ColliderShape ColliderShape::TriangleMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    ColliderShape shape;
    shape.type = ShapeType::TriangleMesh;
    shape.vertices = std::move(vertices);
    shape.indices = std::move(indices);
    return shape;
}

// The result views a string literal, so it stays valid after the shape is gone.
std::string_view ColliderShape::Problem() const {
    if (!Finite(centre)) return "centre is not a finite vector";
    switch (type) {
    case ShapeType::Box:
        // The finite test is needed besides the sign tests, because NaN < 0 is false and would
        // pass them.
        if (!Finite(size) || size.x < 0 || size.y < 0 || size.z < 0)
            return "box size must be finite and not negative";
        return {};
    case ShapeType::Sphere:
        if (!std::isfinite(radius) || radius < 0) return "sphere radius must be finite and not negative";
        return {};
    case ShapeType::Capsule:
        if (!std::isfinite(radius) || radius < 0) return "capsule radius must be finite and not negative";
        if (!std::isfinite(height) || height < 0) return "capsule height must be finite and not negative";
        if (direction < 0 || direction > 2) return "capsule direction must be 0 (x), 1 (y) or 2 (z)";
        return {};
    case ShapeType::TriangleMesh:
        // Emptiness is tested separately because 0 % 3 is 0; seven indices fail because 7 % 3 is
        // 1.
        if (indices.empty() || indices.size() % 3 != 0)
            return "mesh needs a whole number of triangles (three indices each)";
        // Bullet reads indices as signed ints.
        if (vertices.size() > size_t(INT32_MAX)) return "mesh has too many vertices";
        for (const Vec3& v : vertices)
            if (!Finite(v)) return "mesh has a vertex that is not finite";
        // With 4 vertices the valid indices are 0 to 3.
        for (uint32_t i : indices)
            if (i >= vertices.size()) return "mesh index is past the end of its vertices";
        return {};
    }
    // Reached only when type holds a value that is none of the enumerators.
    return "unknown shape type";
}

} // namespace engine
