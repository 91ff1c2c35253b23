#pragma once
// The shipped content loaded as the game loads it (types, templates, animation controllers,
// layers) over a headless world with an interface system, the input on a screen the test sets:
// what the interface tests build the game's own screens from.
#include <string>

#include "GameTypes.h"
#include "animation/AnimatorControllerLibrary.h"
#include "content/ContentProject.h"
#include "content/TemplateLibrary.h"
#include "content/TypeRegistry.h"
#include "input/Input.h"
#include "input/InputState.h"
#include "support/HeadlessWorld.h"
#include "ui/Canvas.h"
#include "ui/UiSystem.h"

namespace ui_test {

class ShippedInterface {
public:
    ShippedInterface() : library(std::string(BREACHLINE_SOURCE_DIR) + "/content", registry), controllers(library.contentRoot()) {
        RegisterGameTypes(registry);
        previous_ = engine::TemplateLibrary::Current();
        engine::TemplateLibrary::SetCurrent(&library);
        engine::AnimatorControllerLibrary::SetCurrent(&controllers);
        engine::ContentProject::LoadLayers(library.contentRoot());
        engine::Input::SetCurrent(&input);
        world.runtime().AddSystem(&ui);
    }
    ~ShippedInterface() {
        world.runtime().RemoveSystem(&ui);
        engine::Input::SetCurrent(nullptr);
        engine::Canvas::SetSafeInsets(engine::Vec4(0.0f));
        engine::AnimatorControllerLibrary::SetCurrent(nullptr);
        engine::TemplateLibrary::SetCurrent(previous_);
    }
    ShippedInterface(const ShippedInterface&) = delete;
    ShippedInterface& operator=(const ShippedInterface&) = delete;

    // The screen the input and the interface both see, with the display's unsafe margins (pixels:
    // left, bottom, right, top).
    void SetScreen(engine::Vec2 screen, engine::Vec4 safeInsets = engine::Vec4(0.0f)) {
        input.SetScreenSize(screen);
        ui.SetScreenSize(screen);
        engine::Canvas::SetSafeInsets(safeInsets);
    }

    engine::TypeRegistry registry;
    engine::TemplateLibrary library;
    engine::AnimatorControllerLibrary controllers;
    testing_support::HeadlessWorld world;
    engine::InputState input;
    engine::UiSystem ui;

private:
    engine::TemplateLibrary* previous_ = nullptr;
};

} // namespace ui_test
