#pragma once
// A headless world for pools and effects: every content type registered plus a probe component that
// counts its first-activation runs, and templates written inline.
#include <string>

#include "GameTypes.h"
#include "content/TemplateLibrary.h"
#include "content/TypeBuilder.h"
#include "content/TypeRegistry.h"
#include "core/Component.h"
#include "core/Time.h"
#include "support/HeadlessWorld.h"

namespace effects_test {

// Counts OnStart (first activation and every "Start" re-sent on reuse).
class StartProbe : public engine::Component {
public:
    int starts = 0;
    static void Describe(engine::TypeBuilder<StartProbe>&) {}
    std::string_view TypeName() const override { return "StartProbe"; }

protected:
    void OnStart() override { ++starts; }
};

class EffectsWorld {
public:
    EffectsWorld() : library(std::string(BREACHLINE_SOURCE_DIR) + "/content", registry) {
        RegisterGameTypes(registry);
        registry.Register<StartProbe>("StartProbe");
        previous_ = engine::TemplateLibrary::Current();
        engine::TemplateLibrary::SetCurrent(&library);
    }
    ~EffectsWorld() { engine::TemplateLibrary::SetCurrent(previous_); }

    const engine::Template* Load(const std::string& path, const std::string& json) { return library.LoadFromText(path, json); }

    void Run(double seconds) {
        const double end = engine::Time::time() + seconds;
        while (engine::Time::time() < end - 1e-9) world.Step();
    }
    static double Now() { return engine::Time::time(); }

    engine::TypeRegistry registry;
    engine::TemplateLibrary library;
    testing_support::HeadlessWorld world{1.0f / 60.0f};

private:
    engine::TemplateLibrary* previous_ = nullptr;
};

} // namespace effects_test
