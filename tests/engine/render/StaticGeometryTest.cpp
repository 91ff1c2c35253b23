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

} // namespace
