#pragma once
// A headless world with the interface server and one screen canvas that takes input.
#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "support/HeadlessWorld.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/InputReceiver.h"
#include "ui/RectTransform.h"
#include "ui/UiSystem.h"

namespace ui_test {

class UiScene {
public:
    UiScene() {
        world.runtime().AddSystem(&ui);
        ui.SetScreenSize({1280, 720});
        canvasObject = world.Create("Canvas");
        canvas = canvasObject->AddComponent<engine::Canvas>();
        receiver = canvasObject->AddComponent<engine::InputReceiver>();
    }
    ~UiScene() { world.runtime().RemoveSystem(&ui); }

    // A coloured rect pinned to `anchor` of its parent.
    engine::GameObject* Box(const char* name, engine::GameObject* parent, engine::Vec2 anchor, engine::Vec2 size,
                            engine::Vec2 position = engine::Vec2(0.0f)) {
        engine::GameObject* o = world.Create(name, parent);
        o->AddComponent<engine::RectTransform>()->Pin(anchor, size, position);
        o->AddComponent<engine::Image>();
        return o;
    }

    testing_support::HeadlessWorld world;
    engine::UiSystem ui;
    engine::GameObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::InputReceiver* receiver = nullptr;
};

} // namespace ui_test
