// bench-firing: a character holding two guns with four spread picks, chaining, piercing and
// ricochet holds the trigger for 60 game seconds (1/60 s frames) at 20 enemy stand-ins, some behind
// walls, sweeping its aim across them. Prints name=value lines:
//   frame_mean_us / frame_p99_us        the whole frame while firing (fire controller, bullets,
//                                       their effects and the physics queries they make)
//   idle_frame_mean_us                  the same world with the trigger released
//   firing_mean_us / firing_p99_us      firing frames minus the idle mean: the controller and bullets
//   allocs_per_frame                    heap allocations per frame after the first second of a pass
//                                       run once the pools are warm (target 0)
//   allocs_per_frame_warmup_pass        the same over the first pass, which fills the pools
//   allocs_per_frame_after_10s          the same after ten seconds
// With --allocation-sites K it also writes the K most frequent call stacks of the measured pass's
// allocations (after its first second) to standard error.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "content/TemplateLibrary.h"
#include "content/TypeRegistry.h"
#include "core/GameObject.h"
#include "core/LayerNames.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "content/ContentProject.h"
#include "effects/DynamicsManager.h"
#include "enemies/IEnemy.h"
#include "game/StubEnemy.h"
#include "math/Random.h"
#include "math/Rotation.h"
#include "physics/BoxCollider.h"
#include "physics/PhysicsSystem.h"
#include "physics/SphereCollider.h"
#include "player/BulletTracer.h"
#include "player/FireEffect.h"
#include "player/IAttacker.h"
#include "player/Weapon.h"
#include "progression/E_PERK.h"
#include "services/RunReport.h"
#include "AllocationCounter.h"


namespace {

using Clock = std::chrono::steady_clock;

class Target : public StubEnemy {
public:
    int64_t damageTaken = 0;
    void Damage(const engine::NetPlayer&, int damage, bool) override { damageTaken += damage; }
};

class Shooter : public engine::Component, public IAttacker {
public:
    engine::NetworkView* GetNetworkView() override { return nullptr; }
    bool IsEnemy() override { return false; }
    bool IsDead() override { return false; }
    void DoAttackAnimation(bool) override {}
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(std::min<double>(v.size() - 1, std::floor(p * static_cast<double>(v.size()))))];
}

} // namespace

int main(int argc, char** argv) {
    constexpr float kFrame = 1.0f / 60.0f;
    int sites = 0;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        if (std::string(argv[i]) == "--allocation-sites" && i + 1 < argc) {
            const long k = std::strtol(argv[++i], &end, 10);
            if (*end == '\0' && k > 0 && k <= 4096) {
                sites = static_cast<int>(k);
                continue;
            }
        }
        std::fprintf(stderr, "usage: bench-firing [--allocation-sites K]\n");
        return 2;
    }
    engine::Log::SetSink([](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) std::fprintf(stderr, "error: %.*s\n", static_cast<int>(line.size()), line.data());
    });
    engine::TypeRegistry registry;
    RegisterGameTypes(registry);
    engine::TemplateLibrary library(std::string(BREACHLINE_SOURCE_DIR) + "/content", registry);
    engine::TemplateLibrary::SetCurrent(&library);
    engine::ContentProject::LoadLayers(library.contentRoot());
    engine::Random::Shared().InitState(3);

    engine::Runtime runtime;
    engine::Runtime::SetCurrent(&runtime);
    engine::PhysicsSystem physics(runtime);

    const int enemyLayer = engine::LayerNames::NameToLayer("Enemy");
    const int wallLayer = engine::LayerNames::NameToLayer("Obstacles");
    auto* dynamics = runtime.CreateObject("Dynamics")->AddComponent<DynamicsManager>();
    dynamics->attackMask = engine::LayerBit(enemyLayer) | engine::LayerBit(wallLayer);
    dynamics->enemyMask = engine::LayerBit(enemyLayer);
    dynamics->occluderMask = engine::LayerBit(wallLayer);
    if (!library.Instantiate("Prefabs/SinglePlayer/EffectsManager")) return 1;

    // Enemies in three rows across the aim, walls between some of them and around the room.
    std::vector<Target*> targets;
    for (int i = 0; i < 20; ++i) {
        engine::GameObject* o = runtime.CreateObject("Enemy");
        o->SetLayer(enemyLayer);
        const float x = -9.0f + static_cast<float>(i % 7) * 3.0f;
        const float z = 6.0f + static_cast<float>(i / 7) * 3.5f;
        o->transform().SetPosition({x, 1, z});
        o->AddComponent<engine::SphereCollider>();
        targets.push_back(o->AddComponent<Target>());
    }
    const engine::Vec3 walls[][2] = {{{-4.5f, 1, 8}, {2, 2, 0.3f}}, {{4.5f, 1, 11}, {2, 2, 0.3f}},
                                     {{0, 1, 20}, {30, 2, 0.5f}},   {{-15, 1, 8}, {0.5f, 2, 30}},
                                     {{15, 1, 8}, {0.5f, 2, 30}},   {{0, 1, -4}, {30, 2, 0.5f}}};
    for (const auto& w : walls) {
        engine::GameObject* o = runtime.CreateObject("Wall");
        o->SetLayer(wallLayer);
        o->transform().SetPosition(w[0]);
        o->AddComponent<engine::BoxCollider>()->size = w[1];
    }

    // The character: two muzzles, the fire controller, the right-hand weapon with its perks.
    std::vector<E_PERK> perks = {E_PERK::WEAPON_SPREAD,  E_PERK::WEAPON_SPREAD,   E_PERK::WEAPON_SPREAD,
                                 E_PERK::WEAPON_SPREAD,  E_PERK::DUAL_WIELD,      E_PERK::ENEMY_CHAINING,
                                 E_PERK::ENEMY_PIERCING, E_PERK::WALL_RICOCHET};
    engine::GameObject* character = runtime.CreateObject("Character");
    character->transform().SetPosition({0, 0, 0});
    character->AddComponent<Shooter>();
    if (!library.LoadFromText("Bench/Fire", R"({"name": "FireController", "position": [0, 1.25, 0], "components": [
        {"type": "FireEffect", "bullet": "Prefabs/SinglePlayer/Bullets/PlayerBullet"}]})"))
        return 1;
    engine::GameObject* fireObject = library.Instantiate("Bench/Fire", character);
    auto* fire = fireObject->GetComponent<FireEffect>();
    engine::GameObject* gunObject = library.Instantiate("Prefabs/SinglePlayer/Weapons/pistol_large", character);
    auto* weapon = gunObject ? gunObject->GetComponent<Weapon>() : nullptr;
    if (!fire || !weapon) return 1;
    weapon->perkSource = [&perks] { return std::span<const E_PERK>(perks); };
    weapon->MarkAllPropertiesDirty();
    fire->weapon = weapon;
    const float muzzleX[] = {0.35f, -0.35f};
    for (float x : muzzleX) {
        engine::GameObject* m = runtime.CreateObject("Muzzle", fireObject);
        m->transform().SetLocalPosition({x, 0, 0.5f});
        fire->AddAttackOrigin(m);
    }

    const auto sweep = [&](int frame) {
        const float yaw = 40.0f * std::sin(static_cast<float>(frame) * kFrame * 0.7f);
        character->transform().SetRotation(engine::Rotation::Euler(0, yaw, 0));
    };

    // Idle baseline: the same world with the trigger released.
    int frame = 0;
    std::vector<double> idle;
    for (int i = 0; i < 600; ++i, ++frame) {
        sweep(frame);
        const auto t0 = Clock::now();
        runtime.Step(kFrame);
        idle.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    double idleMean = 0;
    for (double v : idle) idleMean += v;
    idleMean /= static_cast<double>(idle.size());

    // Warm-up: one whole firing pass fills the pools to the peak number of bullets and effects in
    // flight (pools never shrink); then everything lands and returns. The measured pass repeats it.
    const uint64_t coldStart = g_allocations;
    fire->StartEffect();
    for (int i = 0; i < 3600; ++i, ++frame) {
        sweep(frame);
        runtime.Step(kFrame);
    }
    fire->StopEffect();
    for (int i = 0; i < 300; ++i, ++frame) runtime.Step(kFrame);
    const uint64_t coldAllocations = g_allocations - coldStart;

    RunReport::Reset();
    fire->StartEffect();
    std::vector<double> firing;
    firing.reserve(3600);
    uint64_t allocsAfterWarm = 0, allocsAfterTen = 0;
    for (int i = 0; i < 3600; ++i, ++frame) {
        sweep(frame);
        const uint64_t before = g_allocations;
        if (sites > 0 && i >= 60) SetAllocationSiteRecording(true);
        const auto t0 = Clock::now();
        runtime.Step(kFrame);
        firing.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        SetAllocationSiteRecording(false);
        if (sites > 0) KeepAllocationSites(0);
        if (i >= 60) allocsAfterWarm += g_allocations - before;
        if (i >= 600) allocsAfterTen += g_allocations - before;
        if (std::getenv("BENCH_FIRING_TRACE") && g_allocations != before)
            std::fprintf(stderr, "frame %d: %llu allocations\n", i, static_cast<unsigned long long>(g_allocations - before));
    }
    fire->StopEffect();
    if (sites > 0) PrintAllocationSites(2, sites);

    double mean = 0;
    for (double v : firing) mean += v;
    mean /= static_cast<double>(firing.size());
    const double p99 = Percentile(firing, 0.99);
    int64_t dealt = 0;
    for (Target* t : targets) dealt += t->damageTaken;
    const auto& report = RunReport::Data()["player"];
    const auto figure = [&](const char* key) { return report.contains(key) ? report[key].get<double>() : 0.0; };

    std::printf("frames=%zu\n", firing.size());
    std::printf("frame_mean_us=%.2f\n", mean);
    std::printf("frame_p99_us=%.2f\n", p99);
    std::printf("idle_frame_mean_us=%.2f\n", idleMean);
    std::printf("firing_mean_us=%.2f\n", mean - idleMean);
    std::printf("firing_p99_us=%.2f\n", p99 - idleMean);
    std::printf("allocs_per_frame=%.3f\n", static_cast<double>(allocsAfterWarm) / static_cast<double>(firing.size() - 60));
    // The warm-up pass: pool growth while the number in flight climbs to its peak.
    std::printf("allocs_per_frame_warmup_pass=%.3f\n", static_cast<double>(coldAllocations) / 3900.0);
    std::printf("allocs_per_frame_after_10s=%.4f\n", static_cast<double>(allocsAfterTen) / static_cast<double>(firing.size() - 600));
    std::printf("shots_fired=%.0f\n", figure("shotsFired"));
    std::printf("hits_landed=%.0f\n", figure("hitsLanded"));
    std::printf("damage_dealt=%lld\n", static_cast<long long>(dealt));
    std::printf("crits=%.0f\n", figure("crits"));
    engine::TemplateLibrary::SetCurrent(nullptr);
    return 0;
}
