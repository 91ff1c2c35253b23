/*
 * Gathers the triangles and obstacle boxes of a navigation build. Each geometry method notes the
 * vertex count as base, appends its vertices, then appends indices offset by base, so shapes can
 * be added in any order to one shared list. Nothing is checked here; NavigationWorld::Build does
 * that.
 */
#include "navigation/NavBuildInput.h"

namespace engine {

NavBoxObstacle NavBoxObstacle::FromYaw(Vec3 center, Vec3 halfExtents, float yawDegrees, bool low) {
    // Turns about the vertical y axis only; the angle arrives in degrees and angleAxis needs
    // radians.
    const Quat rotation = glm::angleAxis(glm::radians(yawDegrees), Vec3{0.f, 1.f, 0.f});
    return {center, halfExtents, rotation, low};
}

void NavBoxObstacle::Corners(Vec3 out[8]) const {
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks one side: i = 5 (binary 101) gives +x, -y, +z. The face table in
        // AddBox depends on this numbering.
        const Vec3 local{(i & 1) ? halfExtents.x : -halfExtents.x, (i & 2) ? halfExtents.y : -halfExtents.y,
                         (i & 4) ? halfExtents.z : -halfExtents.z};
        out[i] = center + rotation * local;
    }
}

void NavBuildInput::AddTriangle(Vec3 a, Vec3 b, Vec3 c) {
    // Taken before the pushes: with 4 vertices present, the new triangle gets indices 4, 5 and 6.
    const auto base = static_cast<int32_t>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.push_back(base);
    indices.push_back(base + 1);
    indices.push_back(base + 2);
}

void NavBuildInput::AddFloor(float minX, float minZ, float maxX, float maxZ, float y) {
    const auto base = static_cast<int32_t>(vertices.size());
    vertices.push_back({minX, y, minZ});
    vertices.push_back({minX, y, maxZ});
    vertices.push_back({maxX, y, maxZ});
    vertices.push_back({maxX, y, minZ});
    // Wound so that (b - a) x (c - a) points up (+y): walkable.
    for (int32_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
}

void NavBuildInput::AddBox(Vec3 center, Vec3 halfExtents, Quat rotation) {
    Vec3 corners[8];
    NavBoxObstacle{center, halfExtents, rotation}.Corners(corners);
    const auto base = static_cast<int32_t>(vertices.size());
    vertices.insert(vertices.end(), corners, corners + 8);
    // Corner i has bit 0 = +x, bit 1 = +y, bit 2 = +z. Faces are wound so that their
    // normals point outwards.
    static constexpr int32_t kFaces[12][3] = {
        {2, 6, 7}, {2, 7, 3}, // +y (top)
        {0, 1, 5}, {0, 5, 4}, // -y
        {1, 3, 7}, {1, 7, 5}, // +x
        {0, 4, 6}, {0, 6, 2}, // -x
        {4, 5, 7}, {4, 7, 6}, // +z
        {0, 2, 3}, {0, 3, 1}, // -z
    };
    for (const auto& face : kFaces)
        for (int32_t i : face) indices.push_back(base + i);
}

// settings keeps its values, so the same tuning serves the next geometry.
void NavBuildInput::Clear() {
    vertices.clear();
    indices.clear();
    obstacles.clear();
}

} // namespace engine
