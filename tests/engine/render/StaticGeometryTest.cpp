// Merging a room's static boxes: faces that meet back to back are dropped, nothing else is.
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "render/StaticGeometry.h"

using namespace engine;

namespace {

MeshInstance Box(Vec3 at, Color color = Color{1, 1, 1, 1}, Vec3 scale = Vec3(1.0f)) {
    MeshInstance m;
    m.world = glm::scale(glm::translate(Mat4(1.0f), at), scale);
    m.color = color;
    return m;
}

struct MergeCase {
    const char* name;
    std::vector<MeshInstance> boxes;
    size_t triangles;
};

TEST(StaticGeometry, FacesMeetingBackToBackAreDropped) {
    const MergeCase cases[] = {
        {"one box keeps its six faces", {Box(Vec3(0))}, 12},
        {"two side by side lose the face between them", {Box(Vec3(0)), Box(Vec3(1, 0, 0))}, 20},
        {"a row of three loses two pairs", {Box(Vec3(0)), Box(Vec3(1, 0, 0)), Box(Vec3(2, 0, 0))}, 28},
        {"different colours still hide each other",
         {Box(Vec3(0)), Box(Vec3(0, 0, 1), Color{1, 0, 0, 1})},
         20},
        {"a gap keeps every face", {Box(Vec3(0)), Box(Vec3(1.01f, 0, 0))}, 24},
        {"a doubled box keeps its faces", {Box(Vec3(0)), Box(Vec3(0))}, 24},
        {"a smaller neighbour hides nothing",
         {Box(Vec3(0)), Box(Vec3(0.75f, 0, 0), Color{1, 1, 1, 1}, Vec3(0.5f))},
         24},
        {"a blended neighbour hides nothing", {Box(Vec3(0)), Box(Vec3(1, 0, 0), Color{1, 1, 1, 0.5f})}, 12},
    };
    for (const MergeCase& c : cases) {
        const StaticGeometry g = MergeStaticMeshes(c.boxes);
        EXPECT_EQ(g.indices.size() / 3, c.triangles) << c.name;
    }
}

// Each round shape is kept in every detail, finer ones with more triangles, and for one detail the
// shapes of a material follow each other so that neighbours draw as one run.
TEST(StaticGeometry, RoundShapesAreKeptInEveryDetailOneRunPerDetail) {
    std::vector<MeshInstance> shapes = {Box(Vec3(0)), Box(Vec3(3, 0, 0)), Box(Vec3(6, 0, 0)), Box(Vec3(9, 0, 0))};
    shapes[1].mesh = PrimitiveMesh::Sphere;
    shapes[2].mesh = PrimitiveMesh::Cylinder;
    shapes[3].mesh = PrimitiveMesh::Sphere;
    shapes[3].material = MaterialId::Foliage;
    const StaticGeometry g = MergeStaticMeshes(shapes);
    ASSERT_EQ(g.ranges.size(), 2u);
    const StaticGeometry::Range& standard = g.ranges[0];
    EXPECT_EQ(standard.indexCount, 36u) << "the box alone";
    ASSERT_EQ(standard.roundCount, 2u);
    EXPECT_EQ(g.ranges[1].indexCount, 0u);
    EXPECT_EQ(g.ranges[1].roundCount, 1u);
    const StaticGeometry::Round& sphere = g.rounds[standard.firstRound];
    const StaticGeometry::Round& cylinder = g.rounds[standard.firstRound + 1];
    EXPECT_EQ(sphere.centre, Vec3(3, 0, 0));
    EXPECT_FLOAT_EQ(sphere.radius, 0.5f);
    for (size_t d = 0; d < kMeshDetailCount; ++d) {
        EXPECT_EQ(sphere.firstIndex[d] + sphere.indexCount[d], cylinder.firstIndex[d]) << "detail " << d;
        EXPECT_EQ(sphere.indexCount[d],
                  SharedPrimitiveMesh(PrimitiveMesh::Sphere, static_cast<MeshDetail>(d)).indices.size());
        if (d > 0) {
            EXPECT_LT(sphere.indexCount[d], sphere.indexCount[d - 1]);
        }
    }
    // Every index of a shape points at a vertex where the shape is.
    for (size_t d = 0; d < kMeshDetailCount; ++d)
        for (uint32_t i = cylinder.firstIndex[d]; i < cylinder.firstIndex[d] + cylinder.indexCount[d]; ++i)
            EXPECT_LE(glm::length(g.vertices[g.indices[i]].position - cylinder.centre), cylinder.radius + 1e-4f);
}

} // namespace
