/*
 * Turns touches, a gamepad and the R key into ground-plane drag vectors for moving and attacking,
 * and into reload presses. TouchStart claims a finger for one stick by the side of the screen it
 * lands on; TouchMove and TouchEnd then recognise it by the stored index. Stick positions are kept
 * twice: in pixels for MoveInput and AttackInput, and as 0 to 1 fractions of the screen for
 * placing the stick graphics. A pad stick in use overrides the touches. ApplyOptions fits size,
 * opacity and side of the sticks to the player's options.
 */
#include "player/InputManager.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "input/Input.h"
#include "input/Touch.h"
#include "math/MathUtil.h"
#include "math/Plane.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "render/CameraComponent.h"
#include "services/GameOptions.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"
#include "ui/UiSystem.h"

using engine::MathUtil;
using engine::Vec2;
using engine::Vec3;

void InputManager::Describe(engine::TypeBuilder<InputManager>& t) {
    DescribeSingleton(t);
    t.Field("leftOrigin", &InputManager::leftOrigin);
    t.Field("leftThumb", &InputManager::leftThumb);
    t.Field("rightOrigin", &InputManager::rightOrigin);
    t.Field("rightThumb", &InputManager::rightThumb);
    t.Field("canvasOrigin", &InputManager::canvasOrigin);
    t.Field("canvasRight", &InputManager::canvasRight);
    t.Field("canvasTop", &InputManager::canvasTop);
    t.Field("canvasWorldScale", &InputManager::canvasWorldScale);
    t.Field("stickClearance", &InputManager::stickClearance);
    t.Field("moveZone", &InputManager::moveZone);
    t.Field("aimZone", &InputManager::aimZone);
}

void InputManager::ResetShared() {
    moveStart = curMove = attackStart = curAttack = Vec2(0.0f);
    moveStart_screen = curMove_screen = attackStart_screen = curAttack_screen = Vec3(0.0f);
    holdingAttack = attackDragged = freeze = false;
    // Long before game time 0, so that HoldingAttack does not take the start of a game for a fresh
    // release.
    lastHoldTime = -1000;
    // Up the screen, for a fire button pressed before the pad has aimed or moved.
    padAim = Vec2(0.0f, 1.0f);
}

void InputManager::OnSingletonCreate() {}

void InputManager::OnStart() {
    attackStart = moveStart = curMove = Vec2(0.0f);
    moveIndex = attackIndex = -1;
}

void InputManager::OnEnable() {
    // TouchEnd returns both the thumb and its base to this one place, so only the thumb's position
    // is recorded.
    if (leftThumb) leftDefaultPos = leftThumb->transform().localPosition();
    if (rightThumb) rightDefaultPos = rightThumb->transform().localPosition();
    ApplyOptions();
}

// x is a fraction of the screen width. Exactly 0.5 belongs to the attack stick in both layouts.
bool InputManager::MoveSide(float x) { return GameOptions::Current().leftHanded ? x > 0.5f : x < 0.5f; }

float InputManager::Reach() const { return thumbUiRadius * stickScale_; }

// Remembers the size and alpha found on the first call and works from those each time, so that
// applying the options repeatedly does not compound. A half size of 50 at scale 1.2 is 60 however
// often this runs; an alpha of 0.8 at factor 1.5 is capped at 1.
void InputManager::RestylePart(engine::GameObject* o, PartLook& look, float scale, float opacity) {
    if (!o) return;
    if (auto* rect = o->GetComponent<engine::RectTransform>()) {
        if (!look.sized) {
            look.sized = true;
            look.half = rect->sizeDelta() * 0.5f;
        }
        rect->offsetMin = -look.half * scale;
        rect->offsetMax = look.half * scale;
    }
    if (auto* graphic = o->GetComponent<engine::Graphic>()) {
        if (!look.tinted) {
            look.tinted = true;
            look.alpha = graphic->color.a;
        }
        graphic->color.a = std::min(1.0f, look.alpha * opacity);
    }
}

void InputManager::Restyle(engine::GameObject* base, engine::GameObject* knob, StickLook& look) {
    const float opacity = GameOptions::Current().StickOpacityFactor();
    RestylePart(base, look.base, stickScale_, opacity);
    RestylePart(knob, look.knob, stickScale_, opacity);
}

namespace {

// Mirrors an interface rect across its parent's vertical middle line.
void MirrorX(engine::GameObject* o) {
    auto* rect = o ? o->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return;
    // All four are copied first because each new edge needs the old opposite one. Anchors 0 and
    // 0.4 become 0.6 and 1; offsets 10 and -20 become 20 and -10.
    const Vec2 aMin = rect->anchorMin, aMax = rect->anchorMax, oMin = rect->offsetMin, oMax = rect->offsetMax;
    rect->anchorMin.x = 1 - aMax.x;
    rect->anchorMax.x = 1 - aMin.x;
    rect->offsetMin.x = -oMax.x;
    rect->offsetMax.x = -oMin.x;
}

} // namespace

void InputManager::ApplyOptions() {
    const GameOptions& o = GameOptions::Current();
    // Has to be set before the Restyle calls, which read it.
    stickScale_ = o.StickScale();
    Restyle(leftOrigin.Get(), leftThumb.Get(), leftLook_);
    Restyle(rightOrigin.Get(), rightThumb.Get(), rightLook_);
    // Mirroring twice restores the original, so the zones are flipped only when the setting
    // differs from the one last applied.
    if (o.leftHanded != zonesMirrored_) {
        zonesMirrored_ = o.leftHanded;
        MirrorX(moveZone.Get());
        MirrorX(aimZone.Get());
    }
}

void InputManager::OnDisable() { curAttack = attackStart = moveStart = curMove = Vec2(0.0f); }

// A lifted finger still counts as holding for kAttackGrace seconds, measured from the time
// TouchEnd stored.
bool InputManager::HoldingAttack() {
    return holdingAttack || PadFiring() || engine::Time::time() <= static_cast<double>(lastHoldTime) + kAttackGrace;
}

namespace {
Vec2 Stick(engine::PadAxis x, engine::PadAxis y) {
    if (!engine::Input::padConnected()) return Vec2(0.0f);
    const Vec2 v(engine::Input::GetPadAxis(x), engine::Input::GetPadAxis(y));
    // The dead zone is tested on the length of both axes together, and what lies beyond it is
    // returned unscaled. Inside it the result is exactly zero, which callers rely on when they
    // compare with Vec2(0).
    return MathUtil::Magnitude(v) < InputManager::kPadDeadZone ? Vec2(0.0f) : v;
}
} // namespace

Vec2 InputManager::PadMove() { return Stick(engine::PadAxis::LeftX, engine::PadAxis::LeftY); }
Vec2 InputManager::PadAim() { return Stick(engine::PadAxis::RightX, engine::PadAxis::RightY); }

bool InputManager::PadFiring() {
    using engine::Input;
    using engine::PadButton;
    if (!Input::padConnected()) return false;
    // Pushing the right stick out of its dead zone fires without any button.
    return PadAim() != Vec2(0.0f) || Input::GetPadAxis(engine::PadAxis::RightTrigger) >= kPadTrigger ||
           Input::GetPadButton(PadButton::RightShoulder);
}

// Gives a pad direction the same form as a finger drag: from the middle of the screen over a tenth
// of its height, 108 pixels on a screen 1080 high. Normalising first means that the tilt of the
// stick does not change the length.
Vec2 InputManager::PadDrag(Vec2 direction) {
    const Vec2 screen = engine::Input::screenSize();
    const Vec3 middle(screen * 0.5f, 0.0f);
    const Vec2 d = MathUtil::Normalized(direction) * (0.1f * screen.y);
    return GroundDrag(middle, middle + Vec3(d, 0.0f));
}

// Casts a ray through each pixel onto the horizontal plane at kGroundPlaneY and returns the world
// x and z between the two hits, so a drag points the way it looks through the camera. Without a
// main camera the drag is zero.
Vec2 InputManager::GroundDrag(Vec3 startScreen, Vec3 curScreen) {
    const engine::CameraComponent* camera = engine::CameraComponent::main();
    if (!camera) return Vec2(0.0f);
    const engine::Plane plane(Vec3(0, 1, 0), Vec3(0, kGroundPlaneY, 0));
    const engine::Ray a = camera->ScreenPointToRay(Vec2(startScreen));
    const engine::Ray b = camera->ScreenPointToRay(Vec2(curScreen));
    float da = 0, db = 0;
    plane.Raycast(a.origin, a.direction, da);
    plane.Raycast(b.origin, b.direction, db);
    const Vec3 p = a.origin + a.direction * da;
    const Vec3 q = b.origin + b.direction * db;
    return Vec2(q.x - p.x, q.z - p.z);
}

Vec2 InputManager::MoveInput() {
    if (freeze) return Vec2(0.0f);
    if (const Vec2 pad = PadMove(); pad != Vec2(0.0f)) return PadDrag(pad);
    // TouchEnd zeroes both points, so this one test covers a lifted finger as well as one that has
    // not moved.
    if (moveStart_screen == curMove_screen) return Vec2(0.0f);
    return GroundDrag(moveStart_screen, curMove_screen);
}

Vec2 InputManager::AttackInput() {
    if (freeze) return Vec2(0.0f);
    if (const Vec2 pad = PadAim(); pad != Vec2(0.0f)) return PadDrag(pad);
    // A fire button without the right stick uses the remembered direction, unless a finger is on
    // the attack stick; then the finger's drag aims.
    if (PadFiring() && !holdingAttack) return PadDrag(padAim);
    if (attackStart_screen == curAttack_screen) return Vec2(0.0f);
    return GroundDrag(attackStart_screen, curAttack_screen);
}

void InputManager::OnPressedReload() {
    // Counted even when there is no player to reload.
    ++reloadPresses;
    if (SinglePlayerNetworkedPlayer* player = SinglePlayerNetworkedPlayer::myPlayer()) player->TryReload();
}

void InputManager::UpdatePad() {
    if (!engine::Input::padConnected()) return;
    if (engine::Input::GetPadButtonDown(engine::PadButton::West)) OnPressedReload();
    // A fire button alone shoots where the pad last aimed, else where it last moved.
    if (const Vec2 aim = PadAim(); aim != Vec2(0.0f)) padAim = aim;
    else if (const Vec2 move = PadMove(); move != Vec2(0.0f) && !PadFiring()) padAim = move;
}

// Goes through TouchEnd so that a forced release resets the same state as a lifted finger. The -1
// tests matter: TouchEnd(-1) would match an idle stick.
void InputManager::ReleaseSticks() {
    if (moveIndex != -1) TouchEnd(moveIndex);
    if (attackIndex != -1) TouchEnd(attackIndex);
}

void InputManager::Activate(engine::GameObject* o, bool active) {
    if (o) o->SetActive(active);
}

void InputManager::SetLocal(engine::GameObject* o, Vec3 p) {
    if (o) o->transform().SetLocalPosition(p);
}

void InputManager::SetScreenPos(engine::GameObject* t, float x, float y, engine::GameObject* constraint, float radius) {
    if (!t || !canvasOrigin || !canvasRight || !canvasTop) return;
    const Vec3 o = canvasOrigin->transform().localPosition();
    const Vec3 r = canvasRight->transform().localPosition();
    const Vec3 top = canvasTop->transform().localPosition();
    // Blends along the two canvas edges. With the origin at (-400, -300), right at (400, -300) and
    // top at (-400, 300), x = 0.25 and y = 0.5 land on (-200, 0).
    t->transform().SetLocalPosition(o + (r - o) * x + (top - o) * y);
    if (!constraint) return;
    // Interface objects are laid out in canvas units; the reach is given in canvas world units.
    const float reach = radius * canvasWorldScale;
    const Vec3 c = constraint->transform().position();
    constraintVector = t->transform().position() - c;
    // Only the graphic is held on the circle round its base. The drag is computed from the
    // finger's pixels and may be longer.
    if (MathUtil::Magnitude(constraintVector) > reach)
        t->transform().SetPosition(c + MathUtil::Normalized(constraintVector) * reach);
}

// Undoes SetScreenPos for reference points lying along the axes: in its example a local x of -200
// reads back as 0.25. Missing objects give (0, 0).
Vec2 InputManager::GetScreenPos(engine::GameObject* t) const {
    if (!t || !canvasOrigin || !canvasRight || !canvasTop) return Vec2(0.0f);
    const Vec3 p = t->transform().localPosition();
    const Vec3 o = canvasOrigin->transform().localPosition();
    const Vec3 r = canvasRight->transform().localPosition();
    const Vec3 top = canvasTop->transform().localPosition();
    return Vec2(MathUtil::InverseLerp(o.x, r.x, p.x), MathUtil::InverseLerp(o.y, top.y, p.y));
}

void InputManager::TouchStart(int32_t finger, Vec2 pixel) {
    const Vec2 screen = engine::Input::screenSize();
    // A screen without size would divide by zero below.
    if (screen.x <= 0 || screen.y <= 0) return;
    // A finger that lands on a control (reload, pause, a perk) presses the control, not a stick.
    if (engine::UiSystem* ui = engine::UiSystem::Current(); ui && ui->IsPointerOverUi(pixel)) return;
    const Vec2 n(pixel.x / screen.x, pixel.y / screen.y);
    const Vec3 px(pixel, 0.0f);
    const bool fixed = GameOptions::Current().fixedSticks;
    const bool moveSide = MoveSide(n.x);
    const bool leftHalf = n.x < 0.5f;
    // A second finger on a side already claimed is ignored until the first one lifts.
    if (moveSide && moveIndex == -1) {
        // A fixed stick measures from the base it was first given, wherever the finger lands.
        const bool fromBase = fixed && moveBasePlaced;
        // land is where the base is drawn, n where the finger is.
        const Vec2 land = fromBase ? moveBase : n;
        moveIndex = finger;
        // With a fixed base at 0.2 of a screen 1000 pixels wide, a finger landing at 260 starts
        // with a drag of 60 pixels. A free stick starts with none, because both points are the
        // finger's.
        moveStart_screen = fromBase ? Vec3(moveBase * screen, 0.0f) : px;
        curMove_screen = px;
        moveStart = land;
        curMove = n;
        Activate(leftOrigin.Get(), true);
        Activate(leftThumb.Get(), true);
        SetScreenPos(leftOrigin.Get(), land.x, land.y, nullptr, 0);
        // A stored base was read back after this step, so it needs no second pass. The half of the
        // screen is passed, not the stick's role, because left-handed play swaps the two.
        if (!fromBase) ClearStickBase(leftOrigin.Get(), leftHalf);
        SetScreenPos(leftThumb.Get(), n.x, n.y, leftOrigin.Get(), Reach());
        // The first touch decides where a fixed stick lives. This must follow ClearStickBase so
        // that the corrected place is stored.
        if (fixed && !moveBasePlaced) {
            moveBasePlaced = true;
            moveBase = leftOrigin ? GetScreenPos(leftOrigin.Get()) : n; // where it shows, kept clear of the edges
        }
        moveDragged = false;
    } else if (!moveSide && attackIndex == -1) {
        // Works like the move stick above, with its own base and finger index.
        const bool fromBase = fixed && attackBasePlaced;
        const Vec2 land = fromBase ? attackBase : n;
        attackIndex = finger;
        attackStart_screen = fromBase ? Vec3(attackBase * screen, 0.0f) : px;
        curAttack_screen = px;
        attackStart = land;
        curAttack = n;
        Activate(rightOrigin.Get(), true);
        Activate(rightThumb.Get(), true);
        SetScreenPos(rightOrigin.Get(), land.x, land.y, nullptr, 0);
        if (!fromBase) ClearStickBase(rightOrigin.Get(), leftHalf);
        SetScreenPos(rightThumb.Get(), n.x, n.y, rightOrigin.Get(), Reach());
        if (fixed && !attackBasePlaced) {
            attackBasePlaced = true;
            attackBase = rightOrigin ? GetScreenPos(rightOrigin.Get()) : n;
        }
        moveDragged = false;
        // Contact alone counts as holding the trigger, before there is any drag to aim with.
        holdingAttack = true;
    }
}

void InputManager::TouchMove(int32_t finger, Vec2 pixel) {
    const Vec2 screen = engine::Input::screenSize();
    if (screen.x <= 0 || screen.y <= 0) return;
    const Vec2 n(pixel.x / screen.x, pixel.y / screen.y);
    // Fingers that no stick has claimed, such as those that landed on a control, match neither
    // index and do nothing.
    if (finger == moveIndex) {
        curMove_screen = Vec3(pixel, 0.0f);
        curMove = n;
        SetScreenPos(leftThumb.Get(), n.x, n.y, leftOrigin.Get(), Reach());
        moveDragged = true;
    } else if (finger == attackIndex) {
        curAttack_screen = Vec3(pixel, 0.0f);
        curAttack = n;
        SetScreenPos(rightThumb.Get(), n.x, n.y, rightOrigin.Get(), Reach());
        attackDragged = true;
    }
}

void InputManager::TouchEnd(int32_t finger) {
    if (finger == moveIndex) {
        moveIndex = -1;
        curMove = moveStart = Vec2(0.0f);
        // Start and current must become equal together, or MoveInput would go on reporting a drag.
        curMove_screen = moveStart_screen = Vec3(0.0f);
        // A stick shows only while its finger is down; a fixed one keeps its base in view.
        const bool keepBase = GameOptions::Current().fixedSticks && moveBasePlaced;
        // Puts the base back at its stored fraction of the screen, which also suits a canvas that
        // has changed size since.
        if (keepBase) SetScreenPos(leftOrigin.Get(), moveBase.x, moveBase.y, nullptr, 0);
        else SetLocal(leftOrigin.Get(), leftDefaultPos);
        SetLocal(leftThumb.Get(), leftDefaultPos);
        Activate(leftOrigin.Get(), keepBase);
        Activate(leftThumb.Get(), false);
    } else if (finger == attackIndex) {
        attackIndex = -1;
        curAttack = attackStart = Vec2(0.0f);
        curAttack_screen = attackStart_screen = Vec3(0.0f);
        const bool keepBase = GameOptions::Current().fixedSticks && attackBasePlaced;
        if (keepBase) SetScreenPos(rightOrigin.Get(), attackBase.x, attackBase.y, nullptr, 0);
        else SetLocal(rightOrigin.Get(), rightDefaultPos);
        SetLocal(rightThumb.Get(), rightDefaultPos);
        holdingAttack = false;
        attackDragged = false;
        // Starts the grace period that HoldingAttack checks.
        lastHoldTime = static_cast<float>(engine::Time::time());
        Activate(rightOrigin.Get(), keepBase);
        Activate(rightThumb.Get(), false);
    }
}

void InputManager::HandleTouch(const engine::Touch& touch) {
    switch (touch.phase) {
    case engine::TouchPhase::Began: TouchStart(touch.fingerId, touch.position); break;
    case engine::TouchPhase::Moved: TouchMove(touch.fingerId, touch.position); break;
    case engine::TouchPhase::Ended:
    // A cancelled touch must free its stick too; with the index still claimed, that side would
    // accept no new finger.
    case engine::TouchPhase::Canceled: TouchEnd(touch.fingerId); break;
    case engine::TouchPhase::Stationary: break;
    }
}

void InputManager::KeepEdges() {
    // The reference points are authored for the canvas's reference size; the right and top edges
    // follow the actual canvas so that normalised positions span the whole screen at any shape.
    if (!canvasRight || !canvasOrigin || !canvasTop) return;
    const engine::Canvas* canvas = gameObject().GetComponentInParent<engine::Canvas>();
    // Only a screen-space canvas has a size that follows the screen.
    if (!canvas || canvas->space != engine::CanvasSpace::Screen) return;
    const Vec2 size = canvas->RootRect(engine::Input::screenSize()).size();
    const Vec3 o = canvasOrigin->transform().localPosition();
    Vec3 r = canvasRight->transform().localPosition();
    // Written only on a change. With the origin at x = -400 and a canvas 900 wide, the right edge
    // goes to 500.
    if (size.x > 0 && r.x != o.x + size.x) {
        r.x = o.x + size.x;
        canvasRight->transform().SetLocalPosition(r);
    }
    Vec3 t = canvasTop->transform().localPosition();
    if (size.y > 0 && t.y != o.y + size.y) {
        t.y = o.y + size.y;
        canvasTop->transform().SetLocalPosition(t);
    }
}

// Keeps a new base one clearance away from the screen edges and from the middle line, so that the
// stick stays in its half. On an 800 by 600 canvas centred on zero with c = 100, a left base is
// held to x from -300 to -100, a right one to 100 to 300, and y to -200 to 200.
void InputManager::ClearStickBase(engine::GameObject* base, bool leftHalf) {
    if (!base || !canvasOrigin || !canvasRight || !canvasTop) return;
    const Vec3 o = canvasOrigin->transform().localPosition();
    const float width = canvasRight->transform().localPosition().x - o.x;
    const float height = canvasTop->transform().localPosition().y - o.y;
    const float c = stickClearance * stickScale_;
    // Also guarantees that each lower bound below is no greater than its upper one, which
    // std::clamp requires.
    if (width < 4 * c || height < 2 * c) return; // too small a screen to keep clear of anything
    Vec3 p = base->transform().localPosition();
    const float middle = o.x + 0.5f * width;
    p.x = leftHalf ? std::clamp(p.x, o.x + c, middle - c) : std::clamp(p.x, middle + c, o.x + width - c);
    p.y = std::clamp(p.y, o.y + c, o.y + height - c);
    base->transform().SetLocalPosition(p);
}

void InputManager::OnFrame() {
    // Comes before the touches, which are placed against these edges in the same frame.
    KeepEdges();
    if (engine::Input::GetKeyDown(engine::KeyCode::R)) OnPressedReload();
    UpdatePad();
    for (const engine::Touch& touch : engine::Input::touches()) HandleTouch(touch);
}
