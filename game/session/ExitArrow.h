#pragma once
// An arrow at the screen's edge pointing to the current room's open door while that door is off
// the screen, so a cleared room always says where to go. It sits on a screen canvas and is placed
// each frame after the camera has moved; it hides while the door is in view, while the level
// moves between rooms and once the player is down.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "math/Types.h"
#include "ui/Image.h"

class Door;

class ExitArrow : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ExitArrow>& t);
    std::string_view TypeName() const override { return "ExitArrow"; }

    engine::Handle<engine::Image> arrow; // the "Arrow" sprite, pointing right at rotation 0
    float edgeMargin = 110.0f; // canvas units from the safe area's edge to the arrow's centre
    float screenInset = 0.04f; // [0, 0.5): share of the screen at each edge still counted as off it
    float pulsePeriod = 0.9f;  // game seconds of one grow-and-shrink of the arrow

    // The door the arrow points to: the current room's first open (or opening) door, or null.
    static Door* Target();

    // Where the arrow goes for a door seen at `doorPixel` (screen pixels; z the distance along the
    // view, negative behind the camera) on a screen of `screen` pixels whose arrow may sit inside
    // `area` (pixels): false when the door is on the screen. `angle` is in degrees, counter-
    // clockwise from +x.
    static bool Place(engine::Vec3 doorPixel, engine::Vec2 screen, engine::Vec4 area, float inset,
                      engine::Vec2& at, float& angle);

protected:
    void OnLateFrame() override;
};
