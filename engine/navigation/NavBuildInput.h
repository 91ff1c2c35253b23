#pragma once
// What a navigation build is made from: walkable geometry as world-space triangles (floors, ramps,
// platforms) and obstacle boxes that cut holes in it, plus the voxel settings of the build.
#include <cstdint>
#include <vector>

#include "math/Types.h"

namespace engine {

struct NavBuildSettings {
    float cellSize = 0.3f;   // metres, > 0; horizontal voxel size (finer is slower and more exact)
    float cellHeight = 0.2f; // metres, > 0; vertical voxel size
    // Tile side in cells, [16, 1024]. A level larger than one tile is built as a grid of tiles, which
    // keeps each tile within the mesh format's vertex limit.
    int tileSizeCells = 256;
    float edgeMaxLength = 12.f; // metres; longer boundary edges are split (0 = never)
    float edgeMaxError = 1.3f;  // cells; how far a simplified boundary may stray from the voxels
    int regionMinSize = 8;      // cells (side of a square); smaller isolated patches are dropped
    int regionMergeSize = 20;   // cells (side of a square); smaller regions merge into neighbours
    float detailSampleDistance = 6.f; // cells; spacing of height samples on polygons (0 = none)
    float detailSampleMaxError = 1.f; // cell heights; allowed height error of the detail mesh
};

// An oriented box that blocks walking: the ground it stands on and the agent radius around it are
// cut out of the mesh. Build-only blockers (objects that exist only to shape the mesh) go in here too,
// unmarked, so they block every area.
struct NavBoxObstacle {
    Vec3 center{0.f};
    Vec3 halfExtents{0.5f}; // metres, in the box's own axes
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    bool low = false; // flying areas leave it out (crates, low walls)

    static NavBoxObstacle FromYaw(Vec3 center, Vec3 halfExtents, float yawDegrees, bool low = false);
    void Corners(Vec3 out[8]) const; // world space
};

struct NavBuildInput {
    std::vector<Vec3> vertices;  // world space
    std::vector<int32_t> indices; // three per triangle; (b - a) x (c - a) points out of the surface
    std::vector<NavBoxObstacle> obstacles;
    NavBuildSettings settings;

    void AddTriangle(Vec3 a, Vec3 b, Vec3 c);
    // A horizontal rectangle at height y spanning [minX, maxX] x [minZ, maxZ] (two triangles).
    void AddFloor(float minX, float minZ, float maxX, float maxZ, float y = 0.f);
    // An oriented box as twelve triangles of walkable geometry (its top is walkable, its sides are not).
    void AddBox(Vec3 center, Vec3 halfExtents, Quat rotation = Quat{1.f, 0.f, 0.f, 0.f});
    void AddObstacle(const NavBoxObstacle& box) { obstacles.push_back(box); }
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
    void Clear();
};

} // namespace engine
