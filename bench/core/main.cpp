// bench-core: the cost of the scene layer against plain C++ doing the same work.
//   instantiate/destroy 10,000 copies of a 5-object template
//   10,000 active components receiving the per-frame hook for 1,000 frames, beside a plain loop
//   over the same number of virtual calls
//   5,000 sequences each waiting 0.1 s in a loop
//   the preference store's save of 200 keys against a bare write and flush, and frames without a save
//   an analytics event with and without consent against building its JSON by hand, and the write of
//   a full analytics queue file against a bare write and flush
// Prints name=value lines; frame_overhead_ratio is our frame over the plain loop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "content/TemplateLibrary.h"
#include "content/TypeBuilder.h"
#include "content/TypeRegistry.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/HeadlessDriver.h"
#include "core/Runtime.h"
#include "core/Sequence.h"
#include "AllocationCounter.h"
#include "AnalyticsBench.h"
#include "StoreBench.h"


namespace {

using Clock = std::chrono::steady_clock;

double NanosSince(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// The work per call is the same in both loops: one add into the object's own field.
class Ticker : public engine::Component {
public:
    float speed = 1.0f;
    float total = 0.0f;
    static void Describe(engine::TypeBuilder<Ticker>& t) { t.Field("speed", &Ticker::speed); }

protected:
    void OnFrame() override { total += speed; }
};

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct PlainTicker : PlainBase {
    float speed = 1.0f;
    float total = 0.0f;
    void Update() override { total += speed; }
};

class Marker : public engine::Component {};

constexpr const char* kTemplate = R"({
  "name": "Drone", "components": [{"type": "Marker"}],
  "children": [
    {"name": "Body", "children": [{"name": "Gun", "components": [{"type": "Marker"}]}]},
    {"name": "Rotor"}, {"name": "Light", "active": false}
  ]
})";

void BenchTemplates(engine::Runtime& runtime, engine::HeadlessDriver& driver, engine::TemplateLibrary& library) {
    constexpr int kCopies = 10000;
    const engine::Template* t = library.LoadFromText("Bench/Drone", kTemplate);
    if (!t) std::exit(1);
    std::vector<engine::GameObject*> made;
    made.reserve(kCopies);
    // One warm-up round so pools and vectors have their size.
    for (int round = 0; round < 2; ++round) {
        made.clear();
        const auto start = Clock::now();
        for (int i = 0; i < kCopies; ++i) made.push_back(t->Instantiate(runtime));
        for (engine::GameObject* o : made) engine::Runtime::Destroy(o);
        driver.Step(); // frees the destroyed trees
        const double ns = NanosSince(start);
        if (round == 1) {
            std::printf("template_instantiate_destroy_ns_per_copy=%.1f\n", ns / kCopies);
            std::printf("template_instantiate_destroy_ns_per_object=%.1f\n", ns / (kCopies * 5.0));
        }
    }
}

void BenchFrames(engine::Runtime& runtime, engine::HeadlessDriver& driver) {
    constexpr int kComponents = 10000;
    constexpr int kFrames = 1000;
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < kComponents; ++i) {
        engine::GameObject* o = runtime.CreateObject("Ticker");
        o->AddComponent<Ticker>();
        objects.push_back(o);
    }
    driver.Step(10); // starts and warm lists

    const uint64_t allocationsBefore = g_allocations;
    auto start = Clock::now();
    driver.Step(kFrames);
    const double ours = NanosSince(start) / (double(kComponents) * kFrames);
    const uint64_t frameAllocations = g_allocations - allocationsBefore;

    std::vector<std::unique_ptr<PlainBase>> plain;
    for (int i = 0; i < kComponents; ++i) plain.push_back(std::make_unique<PlainTicker>());
    start = Clock::now();
    for (int f = 0; f < kFrames; ++f)
        for (auto& p : plain) p->Update();
    const double baseline = NanosSince(start) / (double(kComponents) * kFrames);
    float sink = 0;
    for (auto& p : plain) sink += static_cast<PlainTicker&>(*p).total;
    for (engine::GameObject* o : objects) sink += o->GetComponent<Ticker>()->total;

    std::printf("frame_ns_per_component=%.2f\n", ours);
    std::printf("baseline_virtual_call_ns=%.2f\n", baseline);
    std::printf("frame_overhead_ratio=%.2f\n", ours / baseline);
    std::printf("frame_allocations_warm=%llu\n", static_cast<unsigned long long>(frameAllocations));
    std::printf("checksum=%.0f\n", static_cast<double>(sink));
    for (engine::GameObject* o : objects) engine::Runtime::Destroy(o);
    driver.Step();
}

engine::Sequence WaitLoop(uint64_t& resumes) {
    for (;;) {
        co_await engine::Wait::Seconds(0.1f);
        ++resumes;
    }
}

void BenchSequences(engine::Runtime& runtime, engine::HeadlessDriver& driver) {
    constexpr int kSequences = 5000;
    std::vector<engine::GameObject*> hosts;
    uint64_t resumes = 0;
    for (int i = 0; i < kSequences; ++i) {
        engine::GameObject* o = runtime.CreateObject("Host");
        o->AddComponent<Marker>()->StartSequence(WaitLoop(resumes));
        hosts.push_back(o);
    }
    driver.Advance(1.0); // warm
    resumes = 0;
    const uint64_t allocationsBefore = g_allocations;
    const auto start = Clock::now();
    driver.Advance(20.0);
    const double ns = NanosSince(start);
    std::printf("sequence_resumes=%llu\n", static_cast<unsigned long long>(resumes));
    std::printf("sequence_ns_per_resume=%.1f\n", resumes ? ns / double(resumes) : 0.0);
    std::printf("sequence_allocations_warm=%llu\n", static_cast<unsigned long long>(g_allocations - allocationsBefore));
    for (engine::GameObject* o : hosts) engine::Runtime::Destroy(o);
    driver.Step();
}

} // namespace

int main() {
    engine::TypeRegistry registry;
    registry.Register<Marker>("Marker");
    registry.Register<Ticker>("Ticker");
    engine::TemplateLibrary library(".", registry);
    engine::Runtime runtime;
    engine::Runtime::SetCurrent(&runtime);
    engine::HeadlessDriver driver(runtime, 1.0f / 60.0f);

    BenchTemplates(runtime, driver, library);
    BenchFrames(runtime, driver);
    BenchSequences(runtime, driver);
    BenchStore(runtime, driver);
    BenchAnalytics();
    engine::Runtime::SetCurrent(nullptr);
    return 0;
}
