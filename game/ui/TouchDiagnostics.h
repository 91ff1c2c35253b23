#pragma once
// The options menu's touch test: what the game makes of the fingers on the glass, live, for players
// and for us when a multitouch fault is reported.
//
// Every finger of the frame's touch list shows as a ring under it with its id, and as a line with
// its id, position (pixels and fraction of the screen) and phase; a lifted or cancelled finger
// stays listed, greyed, for a moment so that its last phase can be read. The fingers take two
// sticks by the controls' own rule (the first finger landing on each side takes that side's stick,
// the side switching in the left-handed layout; one landing on a control takes none), and each
// stick shows its finger and its drag (in fractions of the screen's height, with its direction);
// the pad's two sticks show beside them. The aim stick (or the pad's right stick) aims from the
// field's centre at a few practice targets, and the aim assist's target rule picks one of them,
// as it picks enemies in a level: the nearest within the acquire angle, kept until the aim swings
// past the break angle or lets go. When a level is paused underneath, the character's own assist
// target is named too.
//
// Texts are composed into buffers that keep their capacity, so an open screen allocates nothing
// per frame once warm.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "input/Touch.h"
#include "math/Types.h"

namespace engine {
class GameObject;
class Image;
class Text;
} // namespace engine

class TouchDiagnostics : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<TouchDiagnostics>& t);
    std::string_view TypeName() const override { return "TouchDiagnostics"; }
    bool RunsWhilePaused() const override { return true; }

    static constexpr size_t kMaxFingers = 10;    // listed and ringed at once; more are counted
    static constexpr double kLingerSeconds = 1.5; // real seconds a lifted finger stays listed

    engine::Handle<engine::Text> fingersText, sticksText, assistText;
    // A ring with an "Id" text child, made kMaxFingers times under `markers` (a rect over the screen).
    engine::TemplateRef markerTemplate;
    engine::Handle<engine::GameObject> markers;
    // The practice field: its centre, where the aim starts, and the targets around it.
    engine::Handle<engine::GameObject> centre;
    std::vector<engine::Handle<engine::Image>> targets;
    // The assist's angles when no character is in play (a character's own are used when one is).
    float acquireAngle = 30; // degrees
    float breakAngle = 90;   // degrees; <= 0 never lets go on a swing

    struct Finger {
        int32_t id = 0;
        engine::Vec2 position{0.0f}; // pixels, (0, 0) bottom left
        engine::TouchPhase phase = engine::TouchPhase::Began;
        double lastSeen = 0;  // real seconds
        bool down = false;    // not yet ended or cancelled
        bool onControl = false; // landed on a control, so it holds no stick
    };
    struct Stick {
        int32_t finger = -1; // -1: free
        engine::Vec2 start{0.0f}, current{0.0f}; // pixels
        bool dragged = false;
        engine::Vec2 Drag() const { return current - start; }
    };

    // Clears what was seen (the screen is shown afresh).
    void Reset();
    // One frame: the touches, the sticks, the assist and the texts (the frame hook passes the
    // frame's touch list, screen and the pad's sticks; tests call it directly).
    void Step(std::span<const engine::Touch> touches, engine::Vec2 screen, engine::Vec2 padMove, engine::Vec2 padAim,
              bool padConnected, double now);

    std::span<const Finger> fingers() const { return {fingers_.data(), fingerCount_}; }
    size_t fingersOverflow() const { return overflow_; }
    const Stick& moveStick() const { return move_; }
    const Stick& aimStick() const { return aim_; }
    // The practice target the assist holds, or -1.
    int target() const { return target_; }

    static std::string_view PhaseName(engine::TouchPhase phase);

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnFrame() override;

private:
    void Build();
    void Track(const engine::Touch& touch, engine::Vec2 screen, double now);
    void Aim(engine::Vec2 screen, engine::Vec2 padAim);
    void Show(engine::Vec2 screen, engine::Vec2 padMove, engine::Vec2 padAim, bool padConnected);
    // The point's centre in pixels; false when it is not under a canvas.
    static bool PixelOf(const engine::GameObject& o, engine::Vec2 screen, engine::Vec2& out);

    std::array<Finger, kMaxFingers> fingers_{};
    size_t fingerCount_ = 0;
    size_t overflow_ = 0;
    Stick move_, aim_;
    int target_ = -1;
    float targetAngle_ = 0;
    std::vector<engine::Handle<engine::GameObject>> rings_;
    std::vector<engine::Handle<engine::Text>> ringIds_;
    std::string fingersBuffer_, sticksBuffer_, assistBuffer_;
    bool built_ = false;
};
