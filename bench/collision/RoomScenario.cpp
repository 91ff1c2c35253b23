#include "RoomScenario.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "navigation/NavAgent.h"
#include "navigation/Navigation.h"
#include "navigation/NavigationSystem.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/Physics.h"
#include "physics/PhysicsSystem.h"

namespace bench {

using engine::Vec3;

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr float kEye = 1.2f;

Vec3 Nearest(Vec3 p) {
    const auto hit = engine::Navigation::SamplePosition(p, 10.f, engine::kAllNavAreas);
    return hit ? hit->position : p;
}

} // namespace

int RunRoomScenario(const BenchRoom& room, int frames, int agentCount, int bullets) {
    engine::Runtime runtime;
    engine::Runtime::SetCurrent(&runtime);
    {
        engine::PhysicsSystem physics(runtime);
        engine::NavigationSystem nav(runtime);
        engine::NavAreaSettings area;
        area.name = "SMALL";
        area.agentRadius = 0.5f;
        area.agentHeight = 2.f;
        area.maxClimb = 0.9f;
        nav.world().SetAreas({area});
        if (!nav.world().Build(room.NavInput())) {
            std::fprintf(stderr, "bench-collision: the room's navigation mesh did not build\n");
            engine::Runtime::SetCurrent(nullptr);
            return 1;
        }

        // Level geometry: floor, walls and obstacles as box colliders.
        auto box = [&](Vec3 centre, Vec3 half) {
            engine::GameObject* o = runtime.CreateObject("Box");
            o->transform().SetPosition(centre);
            o->AddComponent<engine::BoxCollider>()->size = half * 2.f;
        };
        box({0, -0.5f, 0}, {20, 0.5f, 20});
        for (const RoomBox& b : room.walls) box(b.center, b.half);
        for (const RoomBox& b : room.obstacles) box(b.center, b.half);

        // Bodies: upright capsules of radius 0.4 and height 1.8 standing on the mesh.
        auto body = [&](const char* name, Vec3 feet) {
            engine::GameObject* o = runtime.CreateObject(name);
            o->transform().SetPosition(feet);
            auto* c = o->AddComponent<engine::CapsuleCollider>();
            c->radius = 0.4f;
            c->height = 1.8f;
            c->centre = {0, 0.9f, 0};
            return o;
        };
        engine::GameObject* player = body("Player", Nearest({10, 0, 0}));
        const engine::Collider* playerCollider = player->GetComponent<engine::CapsuleCollider>();
        std::vector<engine::NavAgent*> agents;
        std::vector<const engine::Collider*> bodies;
        for (int i = 0; i < agentCount; ++i) {
            const float a = 2.f * std::numbers::pi_v<float> * float(i) / float(agentCount);
            engine::GameObject* o = body("Agent", Nearest({16.f * std::cos(a), 0, 16.f * std::sin(a)}));
            auto* agent = o->AddComponent<engine::NavAgent>();
            agent->speed = 3.5f;
            agent->acceleration = 1000.f; // walks at its speed from the first step
            agent->radius = 0.4f;
            agent->height = 1.8f;
            agent->areaMask = 1u;
            agents.push_back(agent);
            bodies.push_back(o->GetComponent<engine::CapsuleCollider>());
        }

        long paths = 0, clear = 0, bulletHits = 0;
        std::array<engine::RaycastHit, 10> hits;
        std::vector<double> times;
        times.reserve(size_t(frames));
        for (int frame = 0; frame < frames; ++frame) {
            const double start = NowMicros();
            const float t = float(frame) * kDt;
            const Vec3 p = Nearest({10.f * std::cos(0.3f * t), 0, 10.f * std::sin(0.3f * t)});
            player->transform().SetPosition(p);
            for (int i = 0; i < agentCount; ++i) {
                if (frame % 30 != i % 30) continue;
                const float a = 2.f * std::numbers::pi_v<float> * float(i) / float(agentCount);
                agents[size_t(i)]->SetDestination(Nearest(p + Vec3(6.f * std::cos(a), 0, 6.f * std::sin(a))));
                ++paths;
            }
            nav.Step(kDt);
            for (size_t i = 0; i < agents.size(); ++i) {
                // Each ray leaves from inside its own body, which it passes over untested.
                const Vec3 from = agents[i]->transform().position() + Vec3(0, kEye, 0);
                const Vec3 to = p + Vec3(0, kEye, 0);
                engine::RaycastHit hit;
                if (engine::Physics::Raycast(from, to - from, hit, glm::length(to - from) + 1.f, engine::kAllLayers,
                                             engine::QueryTriggers::Collide, bodies[i]) &&
                    hit.collider == playerCollider)
                    ++clear;
            }
            const Vec3 muzzle = p + Vec3(0, kEye, 0);
            for (int k = 0; k < bullets; ++k) {
                const float yaw = float(frame) * 0.37f + float(k) * 2.f * std::numbers::pi_v<float> / float(bullets);
                bulletHits += engine::Physics::RaycastAll(muzzle, {std::cos(yaw), 0, std::sin(yaw)}, hits, 60.f,
                                                          engine::kAllLayers, engine::QueryTriggers::Collide,
                                                          playerCollider);
            }
            times.push_back(NowMicros() - start);
        }
        if (times.empty()) times.push_back(0.0);
        double sum = 0;
        for (double v : times) sum += v;
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        const double p99 = sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.99))];
        std::printf("ours_frame_us_mean=%.2f p99=%.2f\n", sum / double(times.size()), p99);
        std::fprintf(stderr, "paths=%ld clear_los=%ld bullet_hits=%ld\n", paths, clear, bulletHits);
    }
    engine::Runtime::SetCurrent(nullptr);
    return 0;
}

} // namespace bench
