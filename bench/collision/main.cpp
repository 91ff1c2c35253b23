// bench-collision: our collision and navigation layers beside the same work done with raw Bullet and
// Recast/Detour calls, in one run.
//   physics: a step with 50 static boxes, 30 moving capsules and 20 trigger volumes, plus 200
//            all-hits ray casts and 50 sphere overlaps
//   navigation build: a 40 x 40 room with 15 obstacles (one area, and the game's four)
//   agents: 20 agents re-pathing every 0.5 s for 60 s (both sides steer alike, local avoidance
//           between agents included)
// Prints name=value lines; *_ratio is ours over raw. `--scenario room` runs the shared room scenario
// instead, both sides frame by frame in turn (BENCH_FRAMES, BENCH_AGENTS, BENCH_BULLETS;
// `--avoidance none|low|medium|high`, default none). A bad option exits with status 2.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "BenchRoom.h"
#include "RawBaselines.h"
#include "RoomScenario.h"
#include "core/GameObject.h"
#include "core/Runtime.h"
#include "navigation/NavigationWorld.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/Physics.h"
#include "physics/PhysicsSystem.h"

namespace {
// Counts calls to the operator new below across the whole program. Memory a library takes straight
// from malloc is not counted. It is a plain integer, so the figure relies on allocations not
// running on several threads at once.
uint64_t g_allocations = 0;
}

void* operator new(std::size_t size) {
    ++g_allocations;
    // operator new must return a usable pointer even for size zero, so it asks malloc for one byte
    // then.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both forms are replaced along with operator new, because memory from malloc has to go back
// through free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using bench::NowMicros;
using engine::Vec3;

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    // Unset or empty gives the fallback. Text that is not a number gives 0, from atoi, and not the
    // fallback.
    return v && *v ? std::atoi(v) : fallback;
}

bench::PhysicsWorkload MakeWorkload() {
    bench::PhysicsWorkload w;
    // A fixed seed gives the same scene on each run with the same standard library. All the lists
    // draw from this one generator in turn, so one more draw anywhere changes everything after it.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> xz(-18.f, 18.f), half(0.3f, 1.5f), angle(0.f, 6.2831853f);
    // Centre and half height are both 1, so the boxes stand from 0 to 2 and the level rays at
    // height 1 pass through that band.
    for (int i = 0; i < 50; ++i) w.statics.push_back({{xz(rng), 1.f, xz(rng)}, {half(rng), 1.f, half(rng)}});
    for (int i = 0; i < 30; ++i) w.capsules.push_back({xz(rng), 0.f, xz(rng)});
    for (int i = 0; i < 20; ++i) w.triggers.push_back({{xz(rng), 1.f, xz(rng)}, {1.5f, 1.f, 1.5f}});
    for (int i = 0; i < 200; ++i) {
        const float a = angle(rng);
        w.rayFrom.push_back({xz(rng), 1.f, xz(rng)});
        w.rayDir.push_back({std::cos(a), 0.f, std::sin(a)});
    }
    for (int i = 0; i < 50; ++i) w.spheres.push_back({xz(rng), 1.f, xz(rng)});
    return w;
}

// Our layer: collider components moved through their transforms, one physics step, then the queries.
double OursPhysicsStep(const bench::PhysicsWorkload& w, long& checksum, uint64_t& warmAllocations) {
    engine::Runtime runtime;
    engine::Runtime::SetCurrent(&runtime);
    double us = 0;
    {
        // Lives in the inner block so that it is destroyed while the runtime still exists and is
        // still current.
        engine::PhysicsSystem physics(runtime);
        for (const bench::RoomBox& b : w.statics) {
            engine::GameObject* o = runtime.CreateObject("Static");
            o->transform().SetPosition(b.center);
            o->AddComponent<engine::BoxCollider>()->size = b.half * 2.f;
        }
        std::vector<engine::GameObject*> capsules;
        for (const Vec3& c : w.capsules) {
            engine::GameObject* o = runtime.CreateObject("Capsule");
            o->transform().SetPosition(c);
            auto* cap = o->AddComponent<engine::CapsuleCollider>();
            cap->radius = 0.4f;
            cap->height = 1.8f;
            capsules.push_back(o);
        }
        for (const bench::RoomBox& b : w.triggers) {
            engine::GameObject* o = runtime.CreateObject("Trigger");
            o->transform().SetPosition(b.center);
            auto* box = o->AddComponent<engine::BoxCollider>();
            box->size = b.half * 2.f;
            box->isTrigger = true;
        }
        std::array<engine::RaycastHit, 16> hits;
        std::array<engine::Collider*, 16> found;
        auto step = [&](int s) {
            // Capsules move first, then the physics step runs, then the queries, so the queries
            // follow the step for the same positions.
            for (size_t i = 0; i < capsules.size(); ++i) capsules[i]->transform().SetPosition(w.CapsuleAt(int(i), s));
            physics.BeforePhysicsStep(runtime);
            physics.AfterPhysicsStep(runtime);
            for (size_t r = 0; r < w.rayFrom.size(); ++r)
                checksum += engine::Physics::RaycastAll(w.rayFrom[r], w.rayDir[r], hits, 40.f);
            // Adds 1 for a sphere that touches something, however many colliders it found; the
            // rays above add their returned counts.
            for (const Vec3& c : w.spheres) checksum += engine::Physics::OverlapSphere(c, 2.f, found) > 0;
        };
        // This step does add to the checksum, though not to the time or the allocation count.
        step(0); // warm: scratch buffers reach their sizes
        const uint64_t before = g_allocations;
        const double start = NowMicros();
        for (int s = 1; s <= w.steps; ++s) step(s);
        us = (NowMicros() - start) / double(w.steps);
        // The total over all the measured steps, not an average per step.
        warmAllocations = g_allocations - before;
    }
    engine::Runtime::SetCurrent(nullptr);
    return us;
}

double OursNavBuild(const engine::NavBuildInput& input, bool fourAreas) {
    engine::NavigationWorld world;
    // With fourAreas the world keeps the areas it starts with; otherwise they are replaced by one
    // area with the figures handed to the raw build.
    if (!fourAreas) {
        engine::NavAreaSettings a;
        a.name = "SMALL";
        a.agentRadius = 0.5f;
        a.agentHeight = 2.f;
        a.maxClimb = 0.9f;
        world.SetAreas({a});
    }
    // Timing starts after the settings are in place, so it covers Build alone. The result is in
    // milliseconds, unlike the microseconds of the other measurements.
    const double start = NowMicros();
    world.Build(input);
    return (NowMicros() - start) / 1000.0;
}

double OursAgents(const engine::NavBuildInput& input, int agents, long& checksum, uint64_t& warmAllocations) {
    engine::NavigationWorld world;
    engine::NavAreaSettings a;
    a.name = "SMALL";
    a.agentRadius = 0.5f;
    a.agentHeight = 2.f;
    a.maxClimb = 0.9f;
    world.SetAreas({a});
    world.Build(input);
    std::vector<engine::AgentId> ids;
    engine::AgentParams p;
    p.radius = 0.5f;
    p.speed = 3.5f;
    for (int i = 0; i < agents; ++i) {
        const float ang = 6.2831853f * float(i) / float(agents);
        ids.push_back(world.AddAgent(0, {16.f * std::cos(ang), 0, 16.f * std::sin(ang)}, p));
    }
    // 60 seconds at 60 frames per second. Each agent plans 120 times, so 20 agents bring the
    // checksum to 2400.
    const int frames = 3600;
    uint64_t before = 0;
    const double start = NowMicros();
    for (int f = 0; f < frames; ++f) {
        // The first second, in which each agent plans twice, is left out of the allocation count.
        // It is still part of the mean frame time.
        if (f == 60) before = g_allocations;
        for (int i = 0; i < agents; ++i) {
            if (f % 30 != i % 30) continue;
            // Shifting the time by i seconds gives the agents different goals. The unequal rates
            // for x and z make the goals wander within 12 units of the centre on each axis.
            const float t = float(f) / 60.f + float(i);
            world.SetDestination(ids[size_t(i)], {12.f * std::cos(t * 0.7f), 0, 12.f * std::sin(t * 1.3f)});
            ++checksum;
        }
        world.Update(1.f / 60.f);
    }
    warmAllocations = g_allocations - before;
    return (NowMicros() - start) / double(frames);
}

} // namespace

int main(int argc, char** argv) {
    std::string scenario;
    bench::RoomOptions roomOptions;
    bool avoidanceGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        // Accepts both "--scenario room" and "--scenario=room", puts the text in value, and in the
        // first form also steps i past it. A last "--scenario" with nothing after it matches
        // neither form and ends as an unknown option.
        auto takes = [&](const char* name) {
            const std::string prefix = std::string(name) + "=";
            if (arg == name && i + 1 < argc) {
                value = argv[++i];
                return true;
            }
            if (arg.rfind(prefix, 0) == 0) {
                value = arg.substr(prefix.size());
                return true;
            }
            return false;
        };
        if (takes("--scenario")) {
            scenario = value;
        } else if (takes("--avoidance")) {
            if (!bench::ParseAvoidance(value, roomOptions.avoidance)) {
                std::fprintf(stderr, "bench-collision: unknown avoidance '%s' (none, low, medium or high)\n",
                             value.c_str());
                return 2;
            }
            // Remembers that the option was there, since an explicit "none" leaves the same level
            // as the default.
            avoidanceGiven = true;
        } else {
            std::fprintf(stderr, "bench-collision: unknown option '%s'\n"
                                 "usage: bench-collision [--scenario room [--avoidance none|low|medium|high]]\n",
                         arg.c_str());
            return 2;
        }
    }
    if (!scenario.empty() && scenario != "room") {
        std::fprintf(stderr, "bench-collision: unknown scenario '%s' (known: room)\n", scenario.c_str());
        return 2;
    }
    // Tested after the loop, so the two options may come in either order.
    if (avoidanceGiven && scenario.empty()) {
        std::fprintf(stderr, "bench-collision: --avoidance goes with --scenario room\n");
        return 2;
    }
    bench::BenchRoom room;
    // Both modes need the room, so it is loaded before they part. Failure here exits with 1, apart
    // from the 2 for bad options.
    if (!room.Load(BENCH_ROOM_FILE)) return 1;
    if (scenario == "room") {
        // The fallbacks repeat the defaults in RoomOptions.
        roomOptions.frames = EnvInt("BENCH_FRAMES", 3000);
        roomOptions.agents = EnvInt("BENCH_AGENTS", 20);
        roomOptions.bullets = EnvInt("BENCH_BULLETS", 5);
        return bench::RunRoomScenario(room, roomOptions);
    }

    const bench::PhysicsWorkload w = MakeWorkload();
    long oursSum = 0, rawSum = 0;
    uint64_t physicsAllocs = 0;
    // Both sides get the same workload, so their checksums on stderr can be set side by side.
    const double oursStep = OursPhysicsStep(w, oursSum, physicsAllocs);
    const double rawStep = bench::RawPhysicsStep(w, rawSum);
    std::printf("physics_step_us=%.2f\nphysics_step_raw_us=%.2f\nphysics_step_ratio=%.3f\n", oursStep, rawStep,
                oursStep / rawStep);
    std::printf("physics_warm_allocations=%llu\n", static_cast<unsigned long long>(physicsAllocs));
    std::fprintf(stderr, "physics checksum ours=%ld raw=%ld\n", oursSum, rawSum);

    const engine::NavBuildInput input = room.NavInput();
    // Keeps the fastest of five builds for each side, which drops runs slowed by other work on the
    // machine. The huge start value is replaced by the first measurement. The two sides alternate
    // within the loop.
    double ours = 1e30, raw = 1e30;
    for (int i = 0; i < 5; ++i) {
        ours = std::min(ours, OursNavBuild(input, false));
        raw = std::min(raw, bench::RawNavBuild(input, 0.5f, 2.f, 0.9f));
    }
    std::printf("nav_build_ms=%.2f\nnav_build_raw_ms=%.2f\nnav_build_ratio=%.3f\n", ours, raw, ours / raw);
    // One build, not the best of five, and with no raw counterpart, so it has no ratio.
    std::printf("nav_build_four_areas_ms=%.2f\n", OursNavBuild(input, true));

    long oursPaths = 0, rawPaths = 0;
    uint64_t agentAllocs = 0;
    // Both sides get 20 agents and the same input. The path counts are collected here but not
    // printed.
    const double oursAgents = OursAgents(input, 20, oursPaths, agentAllocs);
    const double rawAgents = bench::RawAgents(input, 20, rawPaths);
    std::printf("agents_frame_us=%.2f\nagents_frame_raw_us=%.2f\nagents_frame_ratio=%.3f\n", oursAgents, rawAgents,
                oursAgents / rawAgents);
    std::printf("agents_warm_allocations=%llu\n", static_cast<unsigned long long>(agentAllocs));
    return 0;
}
