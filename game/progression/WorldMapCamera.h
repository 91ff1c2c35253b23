#pragma once
// Keeps the whole world map in view on any screen shape: the camera keeps its rotation and backs
// off along its view direction until a box of `extent` (width along x, depth along z) around
// `focus` fits both the vertical and the horizontal field of view. Screens taller than wide frame
// `portraitExtent` around `portraitFocus` instead, when given (the map's upright arrangement).
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "math/Types.h"

class WorldMapCamera : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<WorldMapCamera>& t) {
        t.Field("focus", &WorldMapCamera::focus);
        t.Field("extent", &WorldMapCamera::extent);
        t.Field("portraitFocus", &WorldMapCamera::portraitFocus);
        t.Field("portraitExtent", &WorldMapCamera::portraitExtent);
    }
    std::string_view TypeName() const override { return "WorldMapCamera"; }

    static constexpr float kMargin = 0.94f; // share of the field of view the box may take
    static constexpr float kHeight = 1.5f;  // units: how tall the things on the map stand

    engine::Vec3 focus{0.0f};       // world point the camera looks at
    engine::Vec2 extent{20.0f, 12.0f}; // units: x width and z depth to keep in view, > 0
    engine::Vec3 portraitFocus{0.0f};  // world point looked at on screens taller than wide
    engine::Vec2 portraitExtent{0.0f}; // units, as extent; zero frames the wide box upright too

    // Places the camera for a screen of `screen` pixels.
    void Fit(engine::Vec2 screen);

protected:
    void OnStart() override;
    void OnLateFrame() override;

private:
    engine::Vec2 fitted_{0.0f};
};
