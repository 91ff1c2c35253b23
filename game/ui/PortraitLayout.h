#pragma once
// A second arrangement of a screen for phones held upright. While the screen is taller than wide,
// each listed part takes its portrait anchors and offsets (and, when given, its text size), and the
// canvas on this object, when a portrait reference resolution is given, lays out in that one (an
// upright reference such as 720 x 1100 gives an upright phone the larger units a wide one gets);
// when the screen turns wide again everything gets back what it was authored with. Checked every
// frame and when the object is shown, so a window resized or a phone turned mid-screen follows.
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "math/Types.h"

namespace engine {
class GameObject;
}

class PortraitLayout : public engine::Component {
public:
    struct Part {
        engine::Handle<engine::GameObject> target; // has a RectTransform
        engine::Vec2 anchorMin{0.5f}, anchorMax{0.5f};
        engine::Vec2 offsetMin{0.0f}, offsetMax{0.0f}; // canvas units
        float fontSize = 0;                            // canvas units; 0 keeps the text's own
        static void Describe(engine::TypeBuilder<Part>& t) {
            t.Field("target", &Part::target);
            t.Field("anchorMin", &Part::anchorMin);
            t.Field("anchorMax", &Part::anchorMax);
            t.Field("offsetMin", &Part::offsetMin);
            t.Field("offsetMax", &Part::offsetMax);
            t.Field("fontSize", &Part::fontSize);
        }
    };

    static void Describe(engine::TypeBuilder<PortraitLayout>& t) {
        t.Field("parts", &PortraitLayout::parts);
        t.Field("referenceResolution", &PortraitLayout::referenceResolution);
    }
    std::string_view TypeName() const override { return "PortraitLayout"; }
    bool RunsWhilePaused() const override { return true; }

    std::vector<Part> parts;
    engine::Vec2 referenceResolution{0.0f}; // canvas units upright; zero keeps the canvas's own

    // Applies the arrangement for a screen of `screen` pixels (the frame hooks pass the current one).
    void Arrange(engine::Vec2 screen);
    bool portrait() const { return portrait_; }

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    // What each part was authored with, taken before the first portrait arrangement.
    struct Authored {
        engine::Vec2 anchorMin, anchorMax, offsetMin, offsetMax;
        float fontSize = 0;
    };
    std::vector<Authored> authored_;
    engine::Vec2 authoredReference_{0.0f};
    bool captured_ = false;
    bool portrait_ = false;
};
