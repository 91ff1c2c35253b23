#include <gtest/gtest.h>

#include "render/Camera.h"

using engine::Camera;
using engine::Vec2;
using engine::Vec3;

namespace {

struct Pose {
    const char* name;
    Camera camera;
};

std::vector<Pose> Poses() {
    Camera wide = Camera::LookingDownAt(Vec3(2, 0, -3), 60.0f, 18.0f, 35.0f);
    wide.fieldOfView = 75.0f;
    wide.viewportSize = Vec2(1920, 800); // 21:9-ish
    Camera square = Camera::LookingDownAt(Vec3(0), 89.0f, 10.0f);
    square.viewportSize = Vec2(600, 600);
    return {{"top-down 60", Camera::LookingDownAt(Vec3(0), 60.0f, 15.0f)}, {"wide, turned", wide},
            {"almost straight down", square}};
}

TEST(Camera, ScreenPointToRayPassesThroughTheWorldPointThatProjectsThere) {
    const Vec3 points[] = {{0, 0, 0}, {3, 1, 2}, {-4, 0, 5}, {1.5f, 2, -2}};
    for (const Pose& pose : Poses()) {
        for (Vec3 world : points) {
            SCOPED_TRACE(pose.name);
            const Vec3 screen = pose.camera.WorldToScreenPoint(world);
            ASSERT_GT(screen.z, 0.0f);
            const engine::Ray ray = pose.camera.ScreenPointToRay(Vec2(screen));
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
            // The closest point of the ray to `world` is `world` itself.
            const float t = glm::dot(world - ray.origin, ray.direction);
            EXPECT_GT(t, 0.0f);
            EXPECT_LT(glm::distance(ray.origin + ray.direction * t, world), 1e-3f);
            // And back: the screen point with its depth returns the world point.
            EXPECT_LT(glm::distance(pose.camera.ScreenToWorldPoint(screen), world), 1e-3f);
        }
    }
}

TEST(Camera, LooksAlongForwardWithYUpAndXRight) {
    Camera c = Camera::LookingDownAt(Vec3(0), 60.0f, 10.0f);
    c.viewportSize = Vec2(800, 600);
    const Vec3 centre = c.WorldToScreenPoint(Vec3(0));
    EXPECT_NEAR(centre.x, 400.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 300.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    // Looking down from behind (-z), +x is to the right and +z (further away) is higher on screen.
    EXPECT_GT(c.WorldToScreenPoint(Vec3(1, 0, 0)).x, 400.0f);
    EXPECT_GT(c.WorldToScreenPoint(Vec3(0, 0, 1)).y, 300.0f);
    EXPECT_LT(c.WorldToScreenPoint(Vec3(0, -100, 0)).z, 10.0f + 100.0f);
    EXPECT_LT(c.WorldToScreenPoint(c.position - c.Forward()).z, 0.0f); // behind
}

} // namespace
