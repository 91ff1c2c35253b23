#pragma once
// A headless world over the shipped content (every content type registered, the project's layer
// names), with physics for pickups touched by the player, stepping 1/60 s frames.
#include <string>

#include "GameTypes.h"
#include "animation/AnimatorControllerLibrary.h"
#include "content/ContentProject.h"
#include "content/TemplateLibrary.h"
#include "content/TypeRegistry.h"
#include "core/GameObject.h"
#include "core/LayerNames.h"
#include "core/Time.h"
#include "math/Random.h"
#include "physics/PhysicsSystem.h"
#include "progression/PerkManager.h"
#include "progression/XpObject.h"
#include "services/RunReport.h"
#include "support/HeadlessWorld.h"

namespace progression_test {

class ProgressionWorld {
public:
    ProgressionWorld()
        : library(std::string(BREACHLINE_SOURCE_DIR) + "/content", registry), controllers(library.contentRoot()) {
        RegisterGameTypes(registry);
        previous_ = engine::TemplateLibrary::Current();
        previousControllers_ = engine::AnimatorControllerLibrary::Current();
        engine::TemplateLibrary::SetCurrent(&library);
        engine::AnimatorControllerLibrary::SetCurrent(&controllers);
        engine::ContentProject::LoadLayers(library.contentRoot());
        engine::Random::Shared().InitState(7);
        RunReport::Reset();
        XpObject::goToPlayer = false;
        XpObject::allXP().clear();
    }
    ~ProgressionWorld() {
        XpObject::goToPlayer = false;
        XpObject::allXP().clear();
        engine::TemplateLibrary::SetCurrent(previous_);
        engine::AnimatorControllerLibrary::SetCurrent(previousControllers_);
    }

    static double Now() { return engine::Time::time(); }

    // Instantiates a template written inline (under a path of its own).
    engine::GameObject* FromText(const std::string& path, const std::string& json) {
        if (!library.LoadFromText(path, json)) return nullptr;
        return library.Instantiate(path);
    }
    // A perk manager with the given component fields (JSON members after "type").
    PerkManager* Perks(const std::string& fields = "") {
        const std::string sep = fields.empty() ? "" : ", ";
        engine::GameObject* o = FromText("Test/PerkManager" + std::to_string(serial_++),
                                         R"({"name": "PerkManager", "components": [{"type": "PerkManager")" + sep +
                                             fields + "}]}");
        return o ? o->GetComponent<PerkManager>() : nullptr;
    }

    // Steps until `done` holds (checked after each frame) or `limit` seconds pass; the game time
    // elapsed, or -1 on timeout.
    template <typename F> double StepUntil(F&& done, double limit) {
        const double start = Now();
        while (Now() - start < limit) {
            world.Step();
            if (done()) return Now() - start;
        }
        return -1;
    }

    engine::TypeRegistry registry;
    engine::TemplateLibrary library;
    engine::AnimatorControllerLibrary controllers;
    testing_support::HeadlessWorld world{1.0f / 60.0f};
    engine::PhysicsSystem physics{world.runtime()};

private:
    engine::TemplateLibrary* previous_ = nullptr;
    engine::AnimatorControllerLibrary* previousControllers_ = nullptr;
    int serial_ = 0;
};

} // namespace progression_test
