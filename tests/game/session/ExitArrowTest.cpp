// The arrow to the open door: hidden while the door is on the screen, otherwise at the edge of its
// area on the line from the area's centre to the door, pointing that way.
#include <cmath>

#include <gtest/gtest.h>

#include "session/ExitArrow.h"

namespace {

using engine::Vec2;
using engine::Vec3;

TEST(ExitArrow, SitsOnTheEdgeTowardsTheDoorOrHidesWhileItShows) {
    const Vec2 screen(1280, 720);
    const engine::Vec4 area(100, 100, 1180, 620); // centre (640, 360), half size (540, 260)
    struct Case {
        const char* what;
        Vec3 door; // screen pixels, z along the view
        bool shown;
        Vec2 at;
        float angle;
    };
    const Case cases[] = {
        {"in view", {900, 200, 10}, false, {}, 0},
        {"on the screen but within the inset at its edge", {1260, 360, 10}, true, {1180, 360}, 0},
        {"right of the screen", {2000, 360, 10}, true, {1180, 360}, 0},
        {"above", {640, 1500, 10}, true, {640, 620}, 90},
        {"below and left, the corner line", {-1520, -680, 10}, true, {100, 100}, -154.29f},
        // Behind the camera the projection is mirrored: a point projected to the upper right lies
        // below and to the left.
        {"behind the camera", {640 + 540, 360, -5}, true, {100, 360}, 180},
        {"straight behind", {640, 360, -5}, true, {640, 100}, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec2 at(-1.0f);
        float angle = 1234.0f;
        const bool shown = ExitArrow::Place(c.door, screen, area, 0.04f, at, angle);
        ASSERT_EQ(shown, c.shown);
        if (!shown) continue;
        EXPECT_NEAR(at.x, c.at.x, 0.5f);
        EXPECT_NEAR(at.y, c.at.y, 0.5f);
        EXPECT_NEAR(std::remainder(angle - c.angle, 360.0f), 0.0f, 0.5f) << angle; // -180 is 180
    }
}

} // namespace
