#pragma once
// A second placement of scene objects for phones held upright (the world map's nodes, paths and
// trees laid out tall instead of wide). While the screen is taller than wide each listed object
// takes its portrait position, rotation and scale (local, as authored); when the screen turns wide
// again they get back what they were authored with. Checked every frame and when shown, so a
// window resized or a phone turned follows at once.
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "math/Types.h"

namespace engine {
class GameObject;
}

class PortraitPlacement : public engine::Component {
public:
    struct Part {
        engine::Handle<engine::GameObject> target;
        engine::Vec3 position{0.0f};    // local, units
        engine::Vec3 eulerAngles{0.0f}; // local, degrees
        engine::Vec3 scale{0.0f};       // local; zero keeps the authored scale
        static void Describe(engine::TypeBuilder<Part>& t) {
            t.Field("target", &Part::target);
            t.Field("position", &Part::position);
            t.Field("eulerAngles", &Part::eulerAngles);
            t.Field("scale", &Part::scale);
        }
    };

    static void Describe(engine::TypeBuilder<PortraitPlacement>& t) { t.Field("parts", &PortraitPlacement::parts); }
    std::string_view TypeName() const override { return "PortraitPlacement"; }
    bool RunsWhilePaused() const override { return true; }

    std::vector<Part> parts;

    // Places the objects for a screen of `screen` pixels (the frame hooks pass the current one).
    void Arrange(engine::Vec2 screen);
    bool portrait() const { return portrait_; }

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    struct Authored {
        engine::Vec3 position{0.0f};
        engine::Quat rotation{1, 0, 0, 0};
        engine::Vec3 scale{1.0f};
    };
    std::vector<Authored> authored_;
    bool portrait_ = false;
};
