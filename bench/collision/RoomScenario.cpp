/*
 * Times one scene on two sides, the engine's components and RawRoom, and prints how they compare.
 * RunRoomScenario builds both, stops if either has no navigation mesh, then gives each side the
 * same frame number in turn and collects the times for Summarize. OursRoom makes its own runtime
 * the current one while it works and clears it afterwards, so engine calls belong between those
 * two points. Both sides add up paths, clear sight lines and bullet hits, which shows whether they
 * did comparable work.
 */
#include "RoomScenario.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "RawRoom.h"
#include "core/GameObject.h"
#include "core/Runtime.h"
#include "navigation/NavAgent.h"
#include "navigation/NavigationSystem.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/Physics.h"
#include "physics/PhysicsSystem.h"

namespace bench {

using engine::Vec3;

namespace {

// These repeat the values in RawRoom.cpp; changing one side alone makes the comparison uneven.
constexpr float kDt = 1.f / 60.f;
constexpr float kEye = 1.2f;
constexpr float kTau = 2.f * std::numbers::pi_v<float>;

engine::NavWorldSettings ScenarioNavSettings() {
    engine::NavWorldSettings s;
    s.snapHalfExtents = {2.f, 4.f, 2.f}; // the raw side's nearest-point box
    return s;
}

// Our side: the engine as the game drives it.
class OursRoom {
public:
    OursRoom(const BenchRoom& room, const RoomOptions& o) : bullets_(o.bullets) {
        engine::Runtime::SetCurrent(&runtime_);
        engine::NavAreaSettings area;
        area.name = "SMALL";
        area.agentRadius = 0.5f;
        area.agentHeight = 2.f;
        area.maxClimb = 0.9f;
        nav_.world().SetAreas({area});
        // A failed build does not stop the constructor: Nearest then returns its input, and the
        // caller finds out through ok().
        ok_ = nav_.world().Build(room.NavInput());

        // Level geometry: floor, walls and obstacles as box colliders.
        auto box = [&](Vec3 centre, Vec3 half) {
            engine::GameObject* obj = runtime_.CreateObject("Box");
            obj->transform().SetPosition(centre);
            // The room stores half extents and the collider takes full ones: the floor's {20, 0.5,
            // 20} becomes {40, 1, 40}.
            obj->AddComponent<engine::BoxCollider>()->size = half * 2.f;
        };
        box({0, -0.5f, 0}, {20, 0.5f, 20});
        for (const RoomBox& b : room.walls) box(b.center, b.half);
        for (const RoomBox& b : room.obstacles) box(b.center, b.half);

        // Bodies: upright capsules of radius 0.4 and height 1.8 standing on the mesh.
        auto body = [&](const char* name, Vec3 feet) {
            engine::GameObject* obj = runtime_.CreateObject(name);
            obj->transform().SetPosition(feet);
            auto* c = obj->AddComponent<engine::CapsuleCollider>();
            c->radius = 0.4f;
            c->height = 1.8f;
            // Half the height, so the object's position is at the feet, as Place does on the raw
            // side.
            c->centre = {0, 0.9f, 0};
            return obj;
        };
        // The point where the player's circle starts at frame 0.
        player_ = body("Player", Nearest({10, 0, 0}));
        playerCollider_ = player_->GetComponent<engine::CapsuleCollider>();
        for (int i = 0; i < o.agents; ++i) {
            const float a = kTau * float(i) / float(o.agents);
            engine::GameObject* obj = body("Agent", Nearest({16.f * std::cos(a), 0, 16.f * std::sin(a)}));
            auto* agent = obj->AddComponent<engine::NavAgent>();
            agent->speed = 3.5f;
            agent->acceleration = 1000.f; // walks at its speed from the first step
            agent->radius = 0.4f;
            agent->height = 1.8f;
            agent->areaMask = 1u;
            agent->avoidance = o.avoidance;
            // agents_, bodies_ and slots_ run in parallel: index i means the same agent in all
            // three.
            agents_.push_back(agent);
            bodies_.push_back(obj->GetComponent<engine::CapsuleCollider>());
            slots_.push_back(Vec3(6.f * std::cos(a), 0, 6.f * std::sin(a)));
        }
        engine::Runtime::SetCurrent(nullptr);
    }
    // Members are destroyed after this body has run, so the runtime is still current while
    // navigation, physics and the runtime itself go. Whoever destroys the room has to clear the
    // pointer afterwards.
    ~OursRoom() { engine::Runtime::SetCurrent(&runtime_); }

    bool ok() const { return ok_; }

    void Frame(int frame, double& bulletUs) {
        engine::Runtime::SetCurrent(&runtime_);
        const float t = float(frame) * kDt;
        const Vec3 p = Nearest({10.f * std::cos(0.3f * t), 0, 10.f * std::sin(0.3f * t)});
        player_->transform().SetPosition(p);
        for (size_t i = 0; i < agents_.size(); ++i) {
            // The same rota as the raw side's phase: agent 7 plans on frames 7, 37, 67.
            if (frame % 30 != int(i) % 30) continue;
            agents_[i]->SetDestination(Nearest(p + slots_[i]));
            ++paths;
        }
        // Moves the agents before the rays, which read their positions below.
        nav_.Step(kDt);
        const Vec3 eye = p + Vec3(0, kEye, 0);
        for (size_t i = 0; i < agents_.size(); ++i) {
            // Each ray leaves from inside its own body, which it passes over untested.
            const Vec3 from = agents_[i]->transform().position() + Vec3(0, kEye, 0);
            engine::RaycastHit hit;
            // The range runs one unit past the eye, which lies inside the player's capsule. A hit
            // counts when it is the player's collider; a wall or another agent in front makes the
            // line blocked.
            if (engine::Physics::Raycast(from, eye - from, hit, glm::length(eye - from) + 1.f, engine::kAllLayers,
                                         engine::QueryTriggers::Collide, bodies_[i]) &&
                hit.collider == playerCollider_)
                ++clear;
        }
        const double start = NowMicros();
        for (int k = 0; k < bullets_; ++k) {
            const float yaw = float(frame) * 0.37f + float(k) * kTau / float(bullets_);
            // Leaves out the player, since each bullet starts inside that capsule. hits_ has room
            // for ten, the number the raw side keeps per ray.
            bulletHits += engine::Physics::RaycastAll(eye, {std::cos(yaw), 0, std::sin(yaw)}, hits_, 60.f,
                                                      engine::kAllLayers, engine::QueryTriggers::Collide,
                                                      playerCollider_);
        }
        bulletUs = NowMicros() - start;
        engine::Runtime::SetCurrent(nullptr);
    }

    long paths = 0, clear = 0, bulletHits = 0;

private:
    Vec3 Nearest(Vec3 p) const {
        const auto hit = nav_.world().Nearest(p, engine::kAllNavAreas);
        // With no mesh point in reach the given point is used unchanged.
        return hit ? hit->position : p;
    }

    // Declared first because physics_ and nav_ are built on it; they are also destroyed before it.
    engine::Runtime runtime_;
    engine::PhysicsSystem physics_{runtime_};
    engine::NavigationSystem nav_{runtime_, ScenarioNavSettings()};
    bool ok_ = false;
    int bullets_;
    engine::GameObject* player_ = nullptr;
    const engine::Collider* playerCollider_ = nullptr;
    std::vector<engine::NavAgent*> agents_;
    std::vector<const engine::Collider*> bodies_;
    std::vector<Vec3> slots_;
    std::array<engine::RaycastHit, 10> hits_;
};

struct Stats {
    double mean = 0, p99 = 0;
};

// Takes a copy, so sorting leaves the caller's samples in frame order. No samples give zeros.
Stats Summarize(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    double sum = 0;
    for (double x : v) sum += x;
    s.mean = sum / double(v.size());
    std::sort(v.begin(), v.end());
    // Nearest rank: 3000 samples give rank 2970, index 2969. With 10 samples the rank rounds up to
    // 10 and the largest one is returned.
    s.p99 = v[std::min(v.size() - 1, size_t(std::ceil(0.99 * double(v.size()))) - 1)];
    return s;
}

} // namespace

bool ParseAvoidance(std::string_view text, engine::NavAvoidance& out) {
    using engine::NavAvoidance;
    // Compares against AvoidanceName, so the spellings live in one place. On failure out keeps its
    // old value.
    for (NavAvoidance level : {NavAvoidance::None, NavAvoidance::Low, NavAvoidance::Medium, NavAvoidance::High})
        if (text == AvoidanceName(level)) {
            out = level;
            return true;
        }
    return false;
}

const char* AvoidanceName(engine::NavAvoidance level) {
    switch (level) {
    case engine::NavAvoidance::None: return "none";
    case engine::NavAvoidance::Low: return "low";
    case engine::NavAvoidance::Medium: return "medium";
    case engine::NavAvoidance::High: return "high";
    }
    // Reached by a value outside the four levels.
    return "?";
}

int RunRoomScenario(const BenchRoom& room, const RoomOptions& o) {
    // On the heap so that it can be destroyed by hand at the end, before the current runtime is
    // cleared.
    auto ours = std::make_unique<OursRoom>(room, o);
    RawRoom raw(room, o.agents, o.bullets, o.avoidance);
    if (!ours->ok() || !raw.ok()) {
        std::fprintf(stderr, "bench-collision: the room's navigation mesh did not build\n");
        return 1;
    }
    std::vector<double> oursUs, rawUs;
    oursUs.reserve(size_t(o.frames));
    rawUs.reserve(size_t(o.frames));
    double oursBulletUs = 0, rawBulletUs = 0;
    // The two sides take turns frame by frame, each going first every other frame, so that the
    // machine's moods fall on both alike.
    for (int frame = 0; frame < o.frames; ++frame) {
        for (int turn = 0; turn < 2; ++turn) {
            double bullets = 0;
            const double start = NowMicros();
            // On frame 0 ours runs in turn 0 and raw in turn 1. On frame 1 the right side is
            // false, so turn 0 goes to raw and turn 1 to ours.
            if ((turn == 0) == (frame % 2 == 0)) {
                ours->Frame(frame, bullets);
                oursUs.push_back(NowMicros() - start);
                oursBulletUs += bullets;
            } else {
                raw.Frame(frame, bullets);
                rawUs.push_back(NowMicros() - start);
                rawBulletUs += bullets;
            }
        }
    }
    const Stats a = Summarize(oursUs), b = Summarize(rawUs);
    // At least one, so a run with no frames or no bullets does not divide by zero.
    const double rays = double(std::max(1, o.frames * o.bullets));
    std::printf("avoidance=%s\n", AvoidanceName(o.avoidance));
    std::printf("ours_frame_us_mean=%.2f p99=%.2f\n", a.mean, a.p99);
    std::printf("raw_frame_us_mean=%.2f p99=%.2f\n", b.mean, b.p99);
    std::printf("frame_ratio_mean=%.3f\nframe_ratio_p99=%.3f\n", a.mean / b.mean, a.p99 / b.p99);
    // Microseconds times 1000 over the number of rays gives nanoseconds per ray. The tiny floor
    // keeps the ratio finite when the raw time is zero.
    std::printf("ours_bullet_ray_ns=%.1f\nraw_bullet_ray_ns=%.1f\nbullet_ray_ratio=%.3f\n", 1000 * oursBulletUs / rays,
                1000 * rawBulletUs / rays, oursBulletUs / std::max(rawBulletUs, 1e-9));
    std::fprintf(stderr, "ours paths=%ld clear_los=%ld bullet_hits=%ld\n", ours->paths, ours->clear, ours->bulletHits);
    std::fprintf(stderr, "raw paths=%ld clear_los=%ld bullet_hits=%ld\n", raw.paths, raw.clear, raw.bulletHits);
    // The destructor makes its runtime current again, so the pointer is cleared after it, not
    // before.
    ours.reset();
    engine::Runtime::SetCurrent(nullptr);
    return 0;
}

} // namespace bench
