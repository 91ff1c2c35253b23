#pragma once
// The twin-stick touch controls. A finger landing on the left half of the screen takes the movement
// stick, one on the right half (the middle included) the attack stick. Each stick floats: its base
// shows where the finger landed, its knob follows the finger within a fixed reach. The values the
// character reads are drags on the ground: both finger positions projected from the camera onto the
// plane y = -10, end minus start.
//
// A game controller plays the same game: its left stick moves, its right stick aims and fires, the
// right trigger or shoulder fires where the character last aimed, the west button reloads. While a
// pad stick is pushed it wins over the touch stick of the same side.
//
// Stick values and flags are static so the character reads them without a reference to the manager.
#include <cstdint>
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Handle.h"
#include "math/Types.h"
#include "services/Singleton.h"

namespace engine {
class GameObject;
class Transform;
struct Touch;
} // namespace engine

class InputManager : public Singleton<InputManager> {
public:
    // The knob's reach from its base, in canvas world units.
    static constexpr float thumbUiRadius = 0.8f;
    static constexpr float buttonThresh = 0.1f;
    // Seconds the attack counts as held after its finger lifts (HoldingAttack).
    static constexpr float kAttackGrace = 0.25f;
    // Height of the ground plane the drags are measured on.
    static constexpr float kGroundPlaneY = -10.0f;

    // ---- Scene references.
    engine::Handle<engine::GameObject> leftOrigin, leftThumb, rightOrigin, rightThumb;
    // Bottom-left corner, right edge and top edge of the screen on the controls canvas.
    engine::Handle<engine::GameObject> canvasOrigin, canvasRight, canvasTop;
    // Canvas units per canvas world unit: our screen canvas lays out in canvas units (720 high), so
    // the knob's reach is thumbUiRadius times this.
    float canvasWorldScale = 100;
    // Canvas units kept between a stick's base and the screen's middle and edges, so that the two
    // sticks never cover each other and neither leaves the screen (display only: the stick values
    // follow the fingers). The base's radius plus the knob's.
    float stickClearance = 122;
    // Optional hint zones ("MOVE", "AIM") shown where each stick is taken; they trade sides with the
    // sticks in the left-handed layout.
    engine::Handle<engine::GameObject> moveZone, aimZone;

    // ---- Instance state.
    int32_t moveIndex = -1, attackIndex = -1;
    engine::Vec3 leftDefaultPos{0.0f}, rightDefaultPos{0.0f};
    bool moveDragged = false;
    engine::Vec3 constraintVector{0.0f};
    // Fixed sticks: where each base was first placed (fraction of the screen), once it has been.
    bool moveBasePlaced = false, attackBasePlaced = false;
    engine::Vec2 moveBase{0.0f}, attackBase{0.0f};

    // ---- Shared state.
    static inline engine::Vec2 moveStart{0.0f}, curMove{0.0f}, attackStart{0.0f}, curAttack{0.0f};
    static inline engine::Vec3 moveStart_screen{0.0f}, curMove_screen{0.0f}, attackStart_screen{0.0f},
        curAttack_screen{0.0f};
    static inline bool holdingAttack = false;
    static inline bool attackDragged = false;
    static inline float lastHoldTime = -1000;
    static inline bool freeze = false;
    // Reloads the player asked for (button, key or pad), counted for the first-room prompts.
    static inline int reloadPresses = 0;
    // Where the pad last aimed (screen direction), for firing with a button alone.
    static inline engine::Vec2 padAim{0.0f, 1.0f};

    static void Describe(engine::TypeBuilder<InputManager>& t);
    std::string_view TypeName() const override { return "InputManager"; }

    // A pad stick counts from this far out (of 1); a trigger fires from kPadTrigger.
    static constexpr float kPadDeadZone = 0.25f;
    static constexpr float kPadTrigger = 0.5f;

    static engine::Vec2 MoveInput();
    static engine::Vec2 AttackInput();
    static bool HoldingAttack();
    static bool HoldingAttackStrict() { return holdingAttack || PadFiring(); }
    // The pad's right stick is pushed, or a fire button held.
    static bool PadFiring();
    // The pad's left stick as a screen direction (x right, y up), zero inside the dead zone; the
    // same for the right stick.
    static engine::Vec2 PadMove();
    static engine::Vec2 PadAim();
    static bool AttackDragging() { return attackDragged; }
    static void Freeze() { freeze = true; }
    static void Unfreeze() { freeze = false; }
    // Frees both sticks and clears every shared value (a new run, or a test).
    static void ResetShared();

    void OnPressedReload();
    // The pad's part of a frame (the frame loop calls it): the west button reloads, and the aim is
    // remembered for a fire button pressed alone.
    void UpdatePad();
    // Lets go of both sticks as if their fingers had lifted (after a pause, which hides the lifts).
    void ReleaseSticks();
    // Places `t` at normalised screen position (x, y); with a constraint, held within `radius`
    // (canvas world units) of it.
    void SetScreenPos(engine::GameObject* t, float x, float y, engine::GameObject* constraint, float radius);
    engine::Vec2 GetScreenPos(engine::GameObject* t) const;

    // Handles one touch as the frame loop does (tests drive it directly).
    void HandleTouch(const engine::Touch& touch);
    // True when a finger landing at `x` (fraction of the screen's width) takes the movement stick:
    // the left half, or the right half in the left-handed layout. The middle goes to aiming.
    static bool MoveSide(float x);
    // Takes the stick size, opacity and layout of the options in force (at enable; tests call it
    // again after changing them).
    void ApplyOptions();

protected:
    void OnSingletonCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    static engine::Vec2 GroundDrag(engine::Vec3 startScreen, engine::Vec3 curScreen);
    // A screen direction as a drag on the ground from the screen's middle.
    static engine::Vec2 PadDrag(engine::Vec2 direction);
    void TouchStart(int32_t finger, engine::Vec2 pixel);
    void TouchMove(int32_t finger, engine::Vec2 pixel);
    void TouchEnd(int32_t finger);
    void KeepEdges();
    // Moves a stick base placed under the finger to where it shows whole on its own half.
    void ClearStickBase(engine::GameObject* base, bool leftHalf);
    static void Activate(engine::GameObject* o, bool active);
    // A stick part's authored size and opacity, taken the first time it is restyled.
    struct PartLook {
        bool sized = false, tinted = false;
        engine::Vec2 half{0.0f}; // canvas units
        float alpha = 1;
    };
    struct StickLook {
        PartLook base, knob;
    };
    static void RestylePart(engine::GameObject* o, PartLook& look, float scale, float opacity);
    void Restyle(engine::GameObject* base, engine::GameObject* knob, StickLook& look);
    // The reach and clearance at the size in force.
    float Reach() const;
    bool zonesMirrored_ = false;
    float stickScale_ = 1;
    StickLook leftLook_, rightLook_;
    static void SetLocal(engine::GameObject* o, engine::Vec3 p);
};
