// bench-render: one frame of a busy room at 1280 x 720, rendered offscreen by the software
// rasteriser, at 1x, 2x and 4x the scene. The 1x scene is a 30 x 30 room (floor tiles and walls,
// combined into a static batch as the game does), 20 enemies built from 8 primitives each under
// turning pivots, 300 particles, 50 bullet trails, 20 health bars over the enemies and the screen
// canvas (sticks, bars, counters). Larger scales add that many more rooms, enemies, particles,
// trails and bars.
//
// First the 1x scene twice in one run: plain (flat colours, the baseline) and dressed as the game
// draws a fight (textured surface materials, trees round the room, ground shadows, the cut-away,
// interface sprites and a full-screen hurt glow): plain_render_ms_median, dressed_render_ms_median,
// dressed_render_ms_p99, dressed_finish_ms_median (of the median, the wait for the rasteriser's threads),
// dressed_cpu_ms_median (processor time of a frame summed over all threads: the figure least swayed
// by other work on the machine), dressed_main_cpu_ms_median (of the thread that submits, which the
// rasteriser's threads wait for), dressed_draw_calls, dressed_triangles and their ratio
// dressed_over_plain. BENCH_SCENES=dressed stops there; BENCH_FRAMES sets the frames measured.
//
// Then name=value lines per scale of the dressed scene: render_ms_median, render_ms_p99 (collecting
// the draw list, submitting it and waiting for the rasteriser to finish) and draw_calls; then the
// growth from 1x to 4x per object, which stays at or under 1 while the cost grows no worse than
// linearly.
//
// Last the world map, booted from the content as a first start shows it (WorldMapScene.h):
// world_map_render_ms_median, world_map_render_ms_p99, world_map_cpu_ms_median (a drawn frame's
// processor time, as for the dressed fight) and world_map_draw_calls at 1280 x 720, then the same
// at two phone screens, world_map_<W>x<H>_render_ms_median, _p99 and _cpu_ms_median.
// `bench-render --world-map` runs only that; BENCH_MAP_HIDE=Tree,Ground,Clearing,Path,Node,Boss,
// Character hides the map's parts whose names start so (to see what costs).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "render/BlobShadow.h"
#include "render/CameraComponent.h"
#include "render/GlRenderer.h"
#include "render/MeshRenderer.h"
#include "render/OffscreenContext.h"
#include "render/ParticleSystem.h"
#include "render/RenderSystem.h"
#include "render/Shader.h"
#include "render/StaticBatching.h"
#include "render/TrailRenderer.h"
#include "render/WorldTextRenderer.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UiRenderBridge.h"
#include "ui/UiSystem.h"
#include "WorldMapScene.h"

using namespace engine;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kWarmFrames = 30;
// BENCH_FRAMES=N measures N frames in place of 240 (fewer for a profiler).
const int kFrames = [] {
    const char* n = std::getenv("BENCH_FRAMES");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 240;
}();
constexpr float kFrameTime = 1.0f / 60.0f;

MeshRenderer* AddMesh(Runtime& rt, GameObject* parent, const char* name, PrimitiveMesh mesh, Vec3 position,
                      Vec3 scale, Color color) {
    GameObject* o = rt.CreateObject(name, parent);
    o->transform().SetLocalPosition(position);
    o->transform().SetLocalScale(scale);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->color = color;
    return r;
}

// Dressed: the game's look (surface materials, scenery round the room, ground shadows, the cut-away,
// interface sprites); plain: flat colours only, the baseline the dressed scene is compared with.
bool g_dressed = false;

// One room: 30 x 30 floor tiles and a wall round the edge, with its centre at `origin`; dressed,
// with textured surfaces and trees and rocks outside the walls.
// BENCH_SKIP=floor,wall,terrain,tree leaves those parts out of the room (to see what they cost).
bool Skip(const char* what) {
    const char* skip = std::getenv("BENCH_SKIP");
    return skip && std::string(skip).find(what) != std::string::npos;
}

void BuildRoom(Runtime& rt, Vec3 origin) {
    GameObject* room = rt.CreateObject("Room");
    room->transform().SetPosition(origin);
    for (int z = 0; z < 30; ++z)
        for (int x = 0; x < (Skip("floor") ? 0 : 30); ++x) {
            const float shade = ((x + z) % 2) ? 0.42f : 0.47f;
            AddMesh(rt, room, "Tile", PrimitiveMesh::Box, Vec3(x - 14.5f, -0.05f, z - 14.5f),
                    Vec3(1, 0.1f, 1), Color{shade, shade, shade + 0.03f, 1})
                ->material = g_dressed ? MaterialId::Ground : MaterialId::Standard;
        }
    for (int i = 0; i < (Skip("wall") ? 0 : 30); ++i) {
        const float p = i - 14.5f;
        const Color wall{0.3f, 0.32f, 0.38f, 1};
        const MaterialId rock = g_dressed ? MaterialId::Rock : MaterialId::Standard;
        AddMesh(rt, room, "Wall", PrimitiveMesh::Box, Vec3(p, 1, -15.5f), Vec3(1, 2, 1), wall)->material = rock;
        AddMesh(rt, room, "Wall", PrimitiveMesh::Box, Vec3(p, 1, 15.5f), Vec3(1, 2, 1), wall)->material = rock;
        AddMesh(rt, room, "Wall", PrimitiveMesh::Box, Vec3(-15.5f, 1, p), Vec3(1, 2, 1), wall)->material = rock;
        AddMesh(rt, room, "Wall", PrimitiveMesh::Box, Vec3(15.5f, 1, p), Vec3(1, 2, 1), wall)->material = rock;
    }
    for (int i = 0; i < 12; ++i)
        AddMesh(rt, room, "Crate", PrimitiveMesh::Box,
                Vec3((i % 4) * 7.0f - 10.5f, 0.5f, (i / 4) * 9.0f - 9.0f), Vec3(1.2f),
                Color{0.55f, 0.4f, 0.25f, 1})
            ->material = g_dressed ? MaterialId::Wood : MaterialId::Standard;
    if (g_dressed) {
        // The ground beyond the walls and a ring of trees on it.
        if (!Skip("terrain"))
            AddMesh(rt, room, "Terrain", PrimitiveMesh::Box, Vec3(0, -0.4f, 0), Vec3(200, 0.5f, 200),
                    Color{0.25f, 0.3f, 0.22f, 1})
                ->material = MaterialId::Terrain;
        for (int i = 0; i < (Skip("tree") ? 0 : 40); ++i) {
            const float a = static_cast<float>(i) * 0.157f;
            const Vec3 at(std::cos(a) * 19.0f, 0, std::sin(a) * 19.0f);
            AddMesh(rt, room, "Trunk", PrimitiveMesh::Cylinder, at + Vec3(0, 1.2f, 0), Vec3(0.35f, 1.2f, 0.35f),
                    Color{0.36f, 0.26f, 0.18f, 1})
                ->material = MaterialId::Bark;
            AddMesh(rt, room, "Crown", PrimitiveMesh::Sphere, at + Vec3(0, 2.8f, 0), Vec3(2.2f, 1.7f, 2.2f),
                    Color{0.22f, 0.42f, 0.2f, 1})
                ->material = MaterialId::Foliage;
        }
    }
    StaticBatching::Combine(*room);
}

// An enemy: legs, body, head, eye, arms and gun under an upper-body pivot that turns each frame.
GameObject* BuildEnemy(Runtime& rt, Vec3 position, Color tint) {
    GameObject* root = rt.CreateObject("Enemy");
    root->transform().SetPosition(position);
    if (g_dressed) BlobShadow::Ensure(*root, 0.8f);
    AddMesh(rt, root, "LegL", PrimitiveMesh::Cylinder, Vec3(-0.2f, 0.35f, 0), Vec3(0.2f, 0.35f, 0.2f), tint);
    AddMesh(rt, root, "LegR", PrimitiveMesh::Cylinder, Vec3(0.2f, 0.35f, 0), Vec3(0.2f, 0.35f, 0.2f), tint);
    GameObject* pivot = rt.CreateObject("UpperBody", root);
    pivot->transform().SetLocalPosition(Vec3(0, 0.8f, 0));
    AddMesh(rt, pivot, "Body", PrimitiveMesh::Capsule, Vec3(0, 0.4f, 0), Vec3(0.6f, 0.4f, 0.45f), tint);
    AddMesh(rt, pivot, "Head", PrimitiveMesh::Sphere, Vec3(0, 1.05f, 0), Vec3(0.45f), tint);
    AddMesh(rt, pivot, "Eye", PrimitiveMesh::Sphere, Vec3(0, 1.1f, 0.2f), Vec3(0.15f),
            Color{1, 0.9f, 0.2f, 1})
        ->unlit = true;
    AddMesh(rt, pivot, "ArmL", PrimitiveMesh::Capsule, Vec3(-0.45f, 0.45f, 0.1f), Vec3(0.18f, 0.3f, 0.18f),
            tint);
    AddMesh(rt, pivot, "ArmR", PrimitiveMesh::Capsule, Vec3(0.45f, 0.45f, 0.1f), Vec3(0.18f, 0.3f, 0.18f),
            tint);
    AddMesh(rt, pivot, "Gun", PrimitiveMesh::Box, Vec3(0.45f, 0.4f, 0.45f), Vec3(0.12f, 0.15f, 0.6f),
            Color{0.15f, 0.15f, 0.18f, 1});
    return pivot;
}

// A health bar over an enemy: a dark back and a red fill at 70 %.
void BuildHealthBar(Runtime& rt, Vec3 position, Quat facing) {
    GameObject* bar = rt.CreateObject("HealthBar");
    bar->transform().SetPositionAndRotation(position, facing);
    auto* canvas = bar->AddComponent<Canvas>();
    canvas->space = CanvasSpace::World;
    canvas->worldSize = Vec2(100, 14);
    canvas->worldUnitsPerUnit = 0.012f;
    rt.CreateObject("Back", bar)->AddComponent<Image>()->color = Color{0.1f, 0.1f, 0.1f, 0.8f};
    GameObject* fill = rt.CreateObject("Fill", bar);
    fill->AddComponent<RectTransform>()->Stretch(2);
    auto* image = fill->AddComponent<Image>();
    image->color = Color{0.9f, 0.15f, 0.1f, 1};
    image->fillMethod = FillMethod::Horizontal;
    image->fillAmount = 0.7f;
}

void BuildHud(Runtime& rt) {
    GameObject* hud = rt.CreateObject("Hud");
    hud->AddComponent<Canvas>();
    const auto image = [&](Vec2 anchor, Vec2 size, Vec2 at, Color color, FillMethod fill = FillMethod::None) {
        GameObject* o = rt.CreateObject("Image", hud);
        o->AddComponent<RectTransform>()->Pin(anchor, size, at);
        auto* i = o->AddComponent<Image>();
        i->color = color;
        i->fillMethod = fill;
        i->fillAmount = 0.6f;
        return i;
    };
    const auto sprite = [](Image* i, const char* name, float slice = 0.0f) {
        if (!g_dressed) return;
        i->sprite = name;
        i->sliceBorder = slice;
    };
    const auto text = [&](Vec2 anchor, Vec2 at, const char* value) {
        GameObject* o = rt.CreateObject("Text", hud);
        o->AddComponent<RectTransform>()->Pin(anchor, Vec2(300, 40), at);
        auto* t = o->AddComponent<Text>();
        t->text = value;
        t->fontSize = 28;
    };
    sprite(image(Vec2(0, 1), Vec2(320, 24), Vec2(180, -30), Color{0.2f, 0.2f, 0.2f, 0.8f}), "Panel", 8);
    image(Vec2(0, 1), Vec2(320, 24), Vec2(180, -30), Color{0.2f, 0.9f, 0.3f, 1}, FillMethod::Horizontal);
    image(Vec2(0, 1), Vec2(320, 16), Vec2(180, -58), Color{0.2f, 0.5f, 1.0f, 1}, FillMethod::Horizontal);
    sprite(image(Vec2(0.2f, 0.3f), Vec2(220, 220), Vec2(0), Color{1, 1, 1, 0.15f}), "Ring");
    sprite(image(Vec2(0.2f, 0.3f), Vec2(90, 90), Vec2(30, 20), Color{1, 1, 1, 0.4f}), "Disc");
    sprite(image(Vec2(0.8f, 0.3f), Vec2(220, 220), Vec2(0), Color{1, 1, 1, 0.15f}), "Ring");
    sprite(image(Vec2(0.8f, 0.3f), Vec2(90, 90), Vec2(-20, 35), Color{1, 1, 1, 0.4f}), "Disc");
    sprite(image(Vec2(1, 0), Vec2(90, 90), Vec2(-80, 80), Color{1, 0.8f, 0.2f, 0.9f}, FillMethod::Radial), "Ring");
    // The hurt glow over the whole screen, as when the player has just been hit.
    GameObject* glow = rt.CreateObject("HurtGlow", hud);
    glow->AddComponent<RectTransform>()->Stretch();
    auto* g = glow->AddComponent<Image>();
    g->color = Color{1, 0.1f, 0.1f, g_dressed ? 0.4f : 0.0f};
    sprite(g, "PanelOutline", 150); // the game's vignette is as large and as blended
    text(Vec2(1, 1), Vec2(-170, -30), "XP 1240");
    text(Vec2(1, 1), Vec2(-170, -70), "ROOM 3 / 12");
    text(Vec2(0.5f, 1), Vec2(0, -30), "12 / 30");
}

// Processor time in milliseconds: CLOCK_PROCESS_CPUTIME_ID for every thread (the rasteriser's too),
// CLOCK_THREAD_CPUTIME_ID for the calling one.
double CpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct Bullet {
    GameObject* object;
    Vec3 start;
    Vec3 direction;
    float travelled;
};

struct Result {
    float median = 0, p99 = 0;
    float finishMedian = 0; // of the median, waiting for the rasteriser's threads
    float cpuMedian = 0;    // processor time of a frame over all threads, less swayed by the machine's load
    float mainCpuMedian = 0; // of the thread that submits: the part the rasteriser's threads cannot share
    uint32_t drawCalls = 0;
    uint32_t triangles = 0; // of the last frame, as submitted (before culling)
};

Result RunScene(GlRenderer& renderer, int scale) {
    Runtime runtime;
    Runtime::SetCurrent(&runtime);
    UiSystem ui;
    ui.SetScreenSize(Vec2(kWidth, kHeight));
    runtime.AddSystem(&ui);
    Result result;
    {
        RenderSystem render(runtime, renderer);
        render.SetViewportSize(Vec2(kWidth, kHeight));
        UiRenderBridge bridge(ui, render);

        const Camera view = Camera::LookingDownAt(Vec3(0, 0, 0), 60.0f, 26.0f);
        // The cut-away follows a point in the middle of the fight.
        Shader::SetGlobalVector("_CutawayTarget", g_dressed ? Vec4(0, 1, -6, 2.2f) : Vec4(0.0f));
        GameObject* cam = runtime.CreateObject("Camera");
        cam->transform().SetPositionAndRotation(view.position, view.rotation);
        cam->AddComponent<CameraComponent>();

        Random random;
        random.InitState(7);
        std::vector<GameObject*> pivots;
        std::vector<Bullet> bullets;
        // BENCH_ONLY=room,enemy,particle,trail,hud builds only the parts named (to see what costs).
        const char* only = std::getenv("BENCH_ONLY");
        const auto want = [&](const char* what) {
            return !only || std::string(only).find(what) != std::string::npos;
        };
        for (int s = 0; s < scale; ++s) {
            if (want("room")) BuildRoom(runtime, Vec3(32.0f * s, 0, 0));
            for (int i = 0; i < (want("enemy") ? 20 : 0); ++i) {
                const Vec3 p(random.Range(-12.0f, 12.0f), 0, random.Range(-10.0f, 10.0f));
                const Color tint{random.Range(0.3f, 0.9f), random.Range(0.2f, 0.5f), random.Range(0.2f, 0.6f),
                                 1};
                pivots.push_back(BuildEnemy(runtime, p, tint));
                BuildHealthBar(runtime, p + Vec3(0, 2.4f, 0), view.rotation);
            }
            for (int i = 0; i < (want("particle") ? 10 : 0); ++i) {
                GameObject* o = runtime.CreateObject("Sparks");
                o->transform().SetPosition(
                    Vec3(random.Range(-12.0f, 12.0f), 0.5f, random.Range(-10.0f, 10.0f)));
                o->transform().SetRotation(glm::angleAxis(-1.2f, Vec3(1, 0, 0)));
                auto* ps = o->AddComponent<ParticleSystem>();
                ps->maxParticles = 40;
                ps->emissionRate = 30;
                ps->startLifetime = 1.0f;
                ps->startSpeed = 2.0f;
                ps->gravity = 2.0f;
                ps->startSize = 0.25f;
                ps->startColor = Color{1, 0.6f, 0.2f, 1};
                ps->Seed(100 + i + 10 * s);
            }
            for (int i = 0; i < (want("trail") ? 50 : 0); ++i) {
                GameObject* o = runtime.CreateObject("Bullet");
                auto* trail = o->AddComponent<TrailRenderer>();
                trail->time = 0.15f;
                trail->startWidth = 0.08f;
                trail->startColor = Color{1, 1, 0.6f, 1};
                const float angle = random.Range(0.0f, 6.283f);
                bullets.push_back({o, Vec3(random.Range(-12.0f, 12.0f), 1.2f, random.Range(-10.0f, 10.0f)),
                                   Vec3(std::cos(angle), 0, std::sin(angle)), random.Range(0.0f, 8.0f)});
            }
            GameObject* number = runtime.CreateObject("Damage");
            number->transform().SetPosition(Vec3(random.Range(-8.0f, 8.0f), 2.5f, random.Range(-6.0f, 6.0f)));
            auto* t = number->AddComponent<WorldTextRenderer>();
            t->text = "27";
            t->color = Color{1, 0.9f, 0.3f, 1};
        }
        if (want("hud")) BuildHud(runtime);

        std::vector<float> samples, finish, cpu, mainCpu;
        samples.reserve(kFrames);
        finish.reserve(kFrames);
        cpu.reserve(kFrames);
        mainCpu.reserve(kFrames);
        for (int frame = 0; frame < kWarmFrames + kFrames; ++frame) {
            // Enemies turn and bullets fly, so each frame differs as in play.
            const float turn = 0.03f;
            for (size_t i = 0; i < pivots.size(); ++i)
                pivots[i]->transform().SetLocalRotation(
                    glm::angleAxis(turn * float(frame + int(i)), Vec3(0, 1, 0)));
            for (Bullet& b : bullets) {
                b.travelled += 25.0f * kFrameTime;
                if (b.travelled > 10.0f) {
                    b.travelled = 0;
                    b.object->GetComponent<TrailRenderer>()->Clear();
                }
                b.object->transform().SetPosition(b.start + b.direction * b.travelled);
            }
            const double cpuBefore = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
            const double mainBefore = CpuMs(CLOCK_THREAD_CPUTIME_ID);
            runtime.Step(kFrameTime);
            if (frame >= kWarmFrames) {
                samples.push_back(render.lastRenderMs());
                finish.push_back(renderer.Stats().finishMs);
                cpu.push_back(static_cast<float>(CpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore));
                mainCpu.push_back(static_cast<float>(CpuMs(CLOCK_THREAD_CPUTIME_ID) - mainBefore));
            }
        }
        // BENCH_SHOT=FILE.png keeps the last frame of the 1x scene, to see what was measured.
        if (const char* shot = std::getenv("BENCH_SHOT"); shot && scale == 1) renderer.WritePng(shot);
        std::sort(samples.begin(), samples.end());
        std::sort(finish.begin(), finish.end());
        std::sort(cpu.begin(), cpu.end());
        result.cpuMedian = cpu[cpu.size() / 2];
        std::sort(mainCpu.begin(), mainCpu.end());
        result.mainCpuMedian = mainCpu[mainCpu.size() / 2];
        result.median = samples[samples.size() / 2];
        result.finishMedian = finish[finish.size() / 2];
        result.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
        result.drawCalls = renderer.Stats().drawCalls;
        result.triangles = renderer.Stats().triangles;
    }
    runtime.RemoveSystem(&ui);
    Runtime::SetCurrent(nullptr);
    return result;
}

} // namespace

// The world map at the benchmark's size and at two phone screens; false when a run failed.
bool WorldMapScenes() {
    WorldMapFigures map;
    if (!RunWorldMapScene(kWidth, kHeight, map)) return false;
    std::printf("world_map_render_ms_median=%.3f\n", map.median);
    std::printf("world_map_render_ms_p99=%.3f\n", map.p99);
    std::printf("world_map_cpu_ms_median=%.3f\n", map.cpuMedian);
    std::printf("world_map_draw_calls=%u\n", map.drawCalls);
    std::fflush(stdout);
    for (const auto& [w, h] : {std::pair{2400, 1080}, std::pair{1080, 2400}}) {
        if (!RunWorldMapScene(w, h, map)) return false;
        std::printf("world_map_%dx%d_render_ms_median=%.3f\n", w, h, map.median);
        std::printf("world_map_%dx%d_render_ms_p99=%.3f\n", w, h, map.p99);
        std::printf("world_map_%dx%d_cpu_ms_median=%.3f\n", w, h, map.cpuMedian);
        std::fflush(stdout);
    }
    return true;
}

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--world-map") {
        std::printf("resolution=%dx%d\n", kWidth, kHeight);
        return WorldMapScenes() ? 0 : 1;
    }
    if (argc > 1) {
        std::fprintf(stderr, "usage: bench-render [--world-map]\n");
        return 2;
    }
    std::string error;
    auto context = OffscreenContext::Create(&error);
    if (!context) {
        std::fprintf(stderr, "bench-render: %s\n", error.c_str());
        return 1;
    }
    GlRendererOptions options;
    options.finishEachFrame = true; // the rasteriser's own threads' work counts
    auto renderer = GlRenderer::Create(options);
    if (!renderer) return 1;
    std::printf("resolution=%dx%d\n", kWidth, kHeight);
    // BENCH_SCENES=dressed runs the dressed fight alone (to profile it); the default runs them all.
    const char* scenes = std::getenv("BENCH_SCENES");
    const bool dressedOnly = scenes && std::string(scenes) == "dressed";
    // The fight scene as the game dresses it, against the same scene in flat colours in this run.
    g_dressed = false;
    const Result plain = dressedOnly ? Result{} : RunScene(*renderer, 1);
    g_dressed = true;
    const Result dressed = RunScene(*renderer, 1);
    if (!dressedOnly) std::printf("plain_render_ms_median=%.3f\n", plain.median);
    std::printf("dressed_render_ms_median=%.3f\n", dressed.median);
    std::printf("dressed_render_ms_p99=%.3f\n", dressed.p99);
    std::printf("dressed_finish_ms_median=%.3f\n", dressed.finishMedian);
    std::printf("dressed_cpu_ms_median=%.3f\n", dressed.cpuMedian);
    std::printf("dressed_main_cpu_ms_median=%.3f\n", dressed.mainCpuMedian);
    std::printf("dressed_draw_calls=%u\n", dressed.drawCalls);
    std::printf("dressed_triangles=%u\n", dressed.triangles);
    std::fflush(stdout);
    if (dressedOnly) return 0;
    std::printf("dressed_over_plain=%.3f\n", plain.median > 0 ? dressed.median / plain.median : 0.0f);
    float first = 0, last = 0;
    for (int scale : {1, 2, 4}) {
        const Result r = RunScene(*renderer, scale);
        std::printf("scale=%d\n", scale);
        std::printf("render_ms_median=%.3f\n", r.median);
        std::printf("render_ms_p99=%.3f\n", r.p99);
        std::printf("draw_calls=%u\n", r.drawCalls);
        std::fflush(stdout);
        if (scale == 1) first = r.median;
        last = r.median;
    }
    // Cost per object at 4x over cost per object at 1x; at most 1 is linear or better.
    std::printf("growth_4x_per_object=%.3f\n", first > 0 ? last / (4.0f * first) : 0.0f);
    // The game makes its own offscreen context for the map: this one goes first.
    renderer.reset();
    context.reset();
    return WorldMapScenes() ? 0 : 1;
}
