// The closed-form ray tests against the library's general convex cast, collider by collider, over
// rays that graze, start inside, run along faces and hit edges and caps, at several rotations.
#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/PhysicsWorld.h"

using namespace engine;

namespace {

struct Shape {
    std::string name;
    ColliderShape shape;
    Quat rotation = glm::identity<Quat>();
    Vec3 scale{1.0f};
};

struct Ray {
    std::string name;
    Vec3 origin;
    Vec3 direction;
    float length = 50;
    // Where the ray meets an edge or a rim, the normal of either face is right.
    bool anyNormal = false;
};

Quat Turn(float degX, float degY, float degZ) { return Quat(glm::radians(Vec3(degX, degY, degZ))); }

// The library's general convex cast stops within its own tolerance of the surface, and grazing
// rays multiply that: its distances come out up to a few hundredths short, and near tangents it
// misses or hits where the shape says otherwise. So boxes are held to the library's exact test of
// the same box as a triangle mesh (hit or miss, distance and normal within 1e-4), round shapes to
// their geometry (hit or miss, a point on the surface, the surface's normal, the first entry, all
// within 1e-4), and the convex cast on round shapes only has to be near where both hit.
constexpr float kConvexCastError = 0.1f;

ColliderShape BoxMesh(const ColliderShape& box) {
    std::vector<Vec3> v;
    for (int i = 0; i < 8; ++i)
        v.push_back(box.size * 0.5f * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
    std::vector<uint32_t> t = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                               2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    ColliderShape mesh = ColliderShape::TriangleMesh(v, t);
    mesh.centre = box.centre;
    return mesh;
}

// One collider at the origin in three worlds: closed-form tests, the library's general convex
// cast, and (boxes) the library's exact triangle test.
struct Worlds {
    PhysicsWorld exact, general, mesh;
    ColliderId id;
    bool box = false;
    Quat rotation;
    Vec3 centre, half;
    explicit Worlds(const Shape& s)
        : box(s.shape.type == ShapeType::Box), rotation(s.rotation), centre(s.rotation * (s.shape.centre * s.scale)),
          half(s.shape.size * glm::abs(s.scale) * 0.5f) {
        general.UseClosedFormRayTests(false);
        ColliderDesc d;
        d.shape = s.shape;
        d.rotation = s.rotation;
        d.scale = s.scale;
        id = exact.Create(d);
        general.Create(d);
        if (box) {
            d.shape = BoxMesh(s.shape);
            mesh.Create(d);
        }
    }
    // Within 1e-3 of two of the box's faces.
    bool NearEdge(Vec3 p) const {
        const Vec3 local = glm::conjugate(rotation) * (p - centre);
        int near = 0;
        for (int i = 0; i < 3; ++i) near += std::fabs(local[i]) > half[i] - 1e-3f;
        return near >= 2;
    }
};

// Core of a round collider in world space (a sphere's is a point).
struct Core {
    Vec3 a, b;
    float radius;
};

float SegmentDistance(Vec3 p, Vec3 a, Vec3 b) {
    const Vec3 ab = b - a;
    const float l2 = glm::dot(ab, ab);
    const float s = l2 > 0 ? glm::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return glm::length(a + ab * s - p);
}

// Least distance between segments [p, q] and [a, b], by a fine walk along the first (the ray):
// slow and plain, which suits a reference.
float RayCoreDistance(Vec3 p, Vec3 q, Vec3 a, Vec3 b) {
    float best = INFINITY;
    constexpr int kSteps = 4000; // off the least by under 2e-4 on these rays
    for (int i = 0; i <= kSteps; ++i) best = std::min(best, SegmentDistance(p + (q - p) * (float(i) / kSteps), a, b));
    return best;
}

void Compare(Worlds& w, const std::optional<Core>& core, const std::string& what, Vec3 origin, Vec3 dir, float length,
             bool anyNormal) {
    SCOPED_TRACE(what);
    const Vec3 unit = glm::normalize(dir);
    RayHit a;
    const bool hit = w.exact.Raycast(origin, dir, length, kAllLayers, QueryTriggers::Collide, &a);
    if (hit) {
        EXPECT_NEAR(glm::length(a.normal), 1.0f, 1e-5f);
        EXPECT_LT(glm::length(a.point - (origin + unit * a.distance)), 1e-4f);
        // Where both hit a round shape squarely enough, the convex cast is near (on boxes its error
        // grows with their rounded margin at grazing angles; the mesh test stands in for it there).
        RayHit g;
        if (!w.box && std::fabs(glm::dot(a.normal, unit)) > 0.3f &&
            w.general.Raycast(origin, dir, length, kAllLayers, QueryTriggers::Collide, &g)) {
            EXPECT_NEAR(a.distance, g.distance, kConvexCastError);
        }
    }
    if (w.box) {
        // Inside or on a convex solid exactly when the surface is met along both ways of each of its axes.
        bool startsInside = true;
        for (int i = 0; i < 3; ++i) {
            Vec3 axis(0.0f);
            axis[i] = 1;
            for (float sign : {1.0f, -1.0f})
                startsInside = startsInside && w.mesh.Raycast(origin, w.rotation * axis * sign, 100, kAllLayers,
                                                              QueryTriggers::Collide, nullptr);
        }
        RayHit m;
        const bool meshHit = w.mesh.Raycast(origin, dir, length, kAllLayers, QueryTriggers::Collide, &m);
        // The triangle test lets a ray through a hair's breadth from a triangle's edge, or past the
        // box's: at the box's edges either answer stands.
        if (meshHit && w.NearEdge(m.point)) return;
        ASSERT_EQ(hit, meshHit && !startsInside);
        if (!hit || w.NearEdge(a.point)) return;
        EXPECT_NEAR(a.distance, m.distance, 1e-4f);
        if (!anyNormal) {
            EXPECT_LT(glm::length(a.normal - m.normal), 1e-4f);
        }
        return;
    }
    const float reach = RayCoreDistance(origin, origin + unit * length, core->a, core->b);
    const bool startsInside = SegmentDistance(origin, core->a, core->b) <= core->radius;
    // Rays closer than the reference walk's step to grazing may go either way.
    if (std::fabs(reach - core->radius) < 1e-3f) return;
    ASSERT_EQ(hit, reach < core->radius && !startsInside);
    if (!hit) return;
    // On the surface, facing out of it, and entered there.
    EXPECT_NEAR(SegmentDistance(a.point, core->a, core->b), core->radius, 1e-4f);
    const Vec3 ab = core->b - core->a;
    const float along = glm::dot(ab, ab) > 0 ? glm::clamp(glm::dot(a.point - core->a, ab) / glm::dot(ab, ab), 0.0f, 1.0f)
                                             : 0.0f;
    EXPECT_LT(glm::length(a.normal - glm::normalize(a.point - (core->a + ab * along))), 1e-4f);
    EXPECT_GT(SegmentDistance(a.point - unit * 1e-3f, core->a, core->b), core->radius);
}

std::vector<Shape> Shapes() {
    return {
        {"box", ColliderShape::Box(Vec3(0), {2, 1, 4})},
        {"turned box", ColliderShape::Box(Vec3(0.5f, 0, 0), {2, 1, 4}), Turn(20, 35, -10)},
        {"scaled box", ColliderShape::Box(Vec3(0), {1, 1, 1}), Turn(0, 45, 0), {3, 0.5f, 1}},
        {"flat box", ColliderShape::Box(Vec3(0), {2, 0, 2}), Turn(30, 0, 0)},
        {"sphere", ColliderShape::Sphere(Vec3(0.2f, 0, 0), 1.5f)},
        {"scaled sphere", ColliderShape::Sphere(Vec3(0), 0.5f), Turn(10, 0, 0), {1, 3, 2}},
        {"capsule y", ColliderShape::Capsule(Vec3(0), 0.4f, 1.8f, 1)},
        {"capsule x", ColliderShape::Capsule(Vec3(0), 0.5f, 3.0f, 0)},
        {"turned capsule z", ColliderShape::Capsule(Vec3(0, 0.3f, 0), 0.6f, 2.5f, 2), Turn(30, -50, 15)},
        {"capsule that is a sphere", ColliderShape::Capsule(Vec3(0), 0.7f, 1.0f, 1)},
    };
}

// World core of each round shape in Shapes(), worked out by hand.
std::optional<Core> CoreOf(const Shape& s) {
    const Vec3 c = s.rotation * (s.shape.centre * s.scale);
    if (s.shape.type == ShapeType::Sphere) {
        const float r = s.shape.radius * std::max({s.scale.x, s.scale.y, s.scale.z});
        return Core{c, c, r};
    }
    if (s.shape.type != ShapeType::Capsule) return std::nullopt;
    const float half = std::max(0.0f, s.shape.height * 0.5f - s.shape.radius);
    Vec3 axis(0.0f);
    axis[s.shape.direction] = half;
    return Core{c - s.rotation * axis, c + s.rotation * axis, s.shape.radius};
}

} // namespace

TEST(RayPrimitive, NamedRaysAgreeWithTheLibrarysTests) {
    const std::vector<Ray> boxRays = {
        {"head on", {0, 0, -10}, {0, 0, 1}},
        {"from above", {0.3f, 9, 0.2f}, {0, -1, 0}},
        {"starts inside", {0.2f, 0.1f, 0.3f}, {1, 0.2f, 0}},
        {"starts on a face going out", {1, 0, 0}, {1, 0, 0}},
        {"along a face, outside", {1.0001f, -5, 0}, {0, 1, 0}},
        {"along a face, just inside", {0.999f, -5, 0}, {0, 1, 0}},
        {"grazes past a corner", {-10, 0.51f, -10}, {1, 0, 1}},
        {"into an edge", {-10, 0, -2 - 9}, {1, 0, 1}, 50, true},
        {"into a corner", {-11, -10.5f, -12}, {1, 1, 1}, 50, true},
        {"too short", {0, 0, -10}, {0, 0, 1}, 7.9f},
        {"just long enough", {0, 0, -10}, {0, 0, 1}, 8.01f},
        {"points away", {0, 0, -10}, {0, 0, -1}},
        {"slanted", {-6, 3, -7}, {0.7f, -0.3f, 0.8f}},
    };
    const std::vector<Ray> roundRays = {
        {"head on", {-10, 0, 0}, {1, 0, 0}},
        {"from above onto a cap", {0.1f, 10, 0.05f}, {0, -1, 0}},
        {"starts inside", {0.05f, 0.1f, 0}, {0, 0, 1}},
        {"grazes the side", {-10, 0, 0.39f}, {1, 0, 0}},
        {"passes the side", {-10, 0, 0.8f}, {1, 0, 0}},
        {"slanted into the top cap", {-5, 6, 0.1f}, {0.6f, -0.7f, 0.02f}},
        {"along the axis from below", {0, -10, 0}, {0, 1, 0}},
        {"parallel to the axis, off it", {0.2f, -10, 0.1f}, {0, 1, 0}},
        {"points away", {-10, 0, 0}, {-1, 0, 0}},
    };
    for (const Shape& s : Shapes()) {
        Worlds w(s);
        for (const Ray& r : w.box ? boxRays : roundRays)
            Compare(w, CoreOf(s), s.name + " / " + r.name, r.origin, r.direction, r.length, r.anyNormal);
    }
}

// Rays from a shell around each collider toward points scattered near its surface: many graze,
// many cross edges and rims at odd angles.
TEST(RayPrimitive, ScatteredRaysAgreeWithTheLibrarysTests) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-1, 1);
    auto onSphere = [&](float radius) {
        Vec3 v;
        do v = {unit(rng), unit(rng), unit(rng)};
        while (glm::length(v) < 0.1f || glm::length(v) > 1);
        return glm::normalize(v) * radius;
    };
    for (const Shape& s : Shapes()) {
        Worlds w(s);
        const std::optional<Aabb> bounds = w.exact.Bounds(w.id);
        ASSERT_TRUE(bounds);
        const Vec3 middle = (bounds->min + bounds->max) * 0.5f;
        const float reach = glm::length(bounds->max - bounds->min) * 0.5f;
        for (int i = 0; i < 200; ++i) {
            const Vec3 origin = middle + onSphere(reach * 3);
            const Vec3 target = middle + onSphere(reach * (0.3f + 0.5f * std::fabs(unit(rng))));
            // Edges and rims are where faces meet: only the distance is compared there.
            Compare(w, CoreOf(s), s.name + " ray " + std::to_string(i), origin, target - origin, 100, w.box);
        }
    }
}

TEST(RayPrimitive, IgnoredColliderIsPassedOverAndOthersStillHit) {
    PhysicsWorld world;
    ColliderDesc body;
    body.shape = ColliderShape::Capsule(Vec3(0, 0.9f, 0), 0.4f, 1.8f);
    const ColliderId self = world.Create(body);
    ColliderDesc wall;
    wall.shape = ColliderShape::Box(Vec3(0), {1, 3, 1});
    wall.position = {0, 1, -5};
    const ColliderId other = world.Create(wall);
    // From outside the own body, through it, to the wall behind.
    RayHit hit;
    ASSERT_TRUE(world.Raycast({0, 1, 5}, {0, 0, -1}, 20, kAllLayers, QueryTriggers::Collide, &hit, self));
    EXPECT_EQ(hit.collider, other);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    ASSERT_TRUE(world.Raycast({0, 1, 5}, {0, 0, -1}, 20, kAllLayers, QueryTriggers::Collide, &hit));
    EXPECT_EQ(hit.collider, self);
    // A stale id ignores nothing.
    world.Destroy(other);
    ASSERT_TRUE(world.Raycast({0, 1, 5}, {0, 0, -1}, 20, kAllLayers, QueryTriggers::Collide, &hit, other));
    EXPECT_EQ(hit.collider, self);
}
