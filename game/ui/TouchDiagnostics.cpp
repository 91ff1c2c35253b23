/*
 * Follows the fingers on a touch screen from frame to frame and shows the result in three texts, a
 * set of rings and the tints of the practice targets. OnFrame gathers the input for Step, which
 * tracks each touch, cancels fingers that vanished, drops those lifted long enough ago, then runs
 * Aim and Show. Aim needs the stick state those first steps leave behind, and Show needs the
 * pruned list. Build makes the rings once; Reset empties the finger state whenever the component
 * is enabled.
 */
#include "ui/TouchDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include <fmt/format.h>

#include "content/Template.h"
#include "core/GameObject.h"
#include "core/Runtime.h"
#include "core/Time.h"
#include "enemies/IEnemy.h"
#include "input/Input.h"
#include "player/AimTargetPicker.h"
#include "player/InputManager.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "session/EnemyTypeNames.h"
#include "ui/Image.h"
#include "ui/PointerHandler.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UiLayout.h"
#include "ui/UiSystem.h"

using engine::TouchPhase;
using engine::Vec2;

namespace {

constexpr engine::Color kRingFree{1.0f, 1.0f, 1.0f, 0.9f};
constexpr engine::Color kRingMove{0.35f, 0.75f, 1.0f, 0.95f};
constexpr engine::Color kRingAim{1.0f, 0.6f, 0.2f, 0.95f};
constexpr engine::Color kRingLifted{0.7f, 0.7f, 0.7f, 0.35f};
constexpr engine::Color kTargetIdle{0.55f, 0.6f, 0.7f, 0.85f};
constexpr engine::Color kTargetHeld{1.0f, 0.8f, 0.2f, 1.0f};

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Degrees between two directions, [0, 180].
float AngleBetween(Vec2 a, Vec2 b) {
    // A zero vector has no direction, so it counts as 0 degrees off instead of dividing by zero: a
    // target exactly on the centre is dead ahead.
    const float la = Length(a), lb = Length(b);
    if (la <= 0 || lb <= 0) return 0;
    // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp. (1, 0)
    // against (1, 1) gives 1 / 1.414 = 0.707, which is 45 degrees.
    const float c = std::clamp((a.x * b.x + a.y * b.y) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * 57.29578f;
}

// Counter-clockwise from the screen's right, [0, 360).
float Heading(Vec2 v) {
    // atan2 gives -180 to 180, so negative angles take a full turn more: straight down, (0, -1),
    // is -90 and becomes 270.
    const float d = std::atan2(v.y, v.x) * 57.29578f;
    return d < 0 ? d + 360.0f : d;
}

template <typename... Args> void Line(std::string& out, fmt::format_string<Args...> format, Args&&... args) {
    fmt::format_to(std::back_inserter(out), format, std::forward<Args>(args)...);
    out.push_back('\n');
}

// Drops the newline that Line left after the last entry. The class has a member of the same name,
// so its methods must write ::Show to reach this one.
void Show(const engine::Handle<engine::Text>& text, std::string& buffer) {
    if (!buffer.empty() && buffer.back() == '\n') buffer.pop_back();
    if (engine::Text* t = text.Get()) t->SetText(buffer);
}

} // namespace

void TouchDiagnostics::Describe(engine::TypeBuilder<TouchDiagnostics>& t) {
    t.Field("fingersText", &TouchDiagnostics::fingersText);
    t.Field("sticksText", &TouchDiagnostics::sticksText);
    t.Field("assistText", &TouchDiagnostics::assistText);
    t.Field("markerTemplate", &TouchDiagnostics::markerTemplate);
    t.Field("markers", &TouchDiagnostics::markers);
    t.Field("centre", &TouchDiagnostics::centre);
    t.Field("targets", &TouchDiagnostics::targets);
    t.Field("acquireAngle", &TouchDiagnostics::acquireAngle);
    t.Field("breakAngle", &TouchDiagnostics::breakAngle);
}

std::string_view TouchDiagnostics::PhaseName(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began: return "BEGAN";
    case TouchPhase::Moved: return "MOVED";
    case TouchPhase::Stationary: return "STATIONARY";
    case TouchPhase::Ended: return "ENDED";
    case TouchPhase::Canceled: return "CANCELLED";
    }
    return "?";
}

void TouchDiagnostics::OnStart() { Build(); }

void TouchDiagnostics::OnEnable() {
    Build();
    Reset();
}

void TouchDiagnostics::Build() {
    // OnStart and OnEnable both come here, and only the first call builds. The flag is set before
    // the checks below, so a call that finds no parent or template is not repeated and the screen
    // runs with its texts alone.
    if (built_) return;
    built_ = true;
    // Room for every line at once, so that composing them never grows the buffers.
    fingersBuffer_.reserve(128 + 96 * kMaxFingers);
    sticksBuffer_.reserve(512);
    assistBuffer_.reserve(512);
    engine::GameObject* parent = markers.Get();
    const engine::Template* tmpl = markerTemplate.Get();
    if (!parent || !tmpl) return;
    engine::Runtime& runtime = gameObject().runtime();
    for (size_t i = 0; i < kMaxFingers; ++i) {
        runtime.BeginBuild();
        engine::GameObject* ring = tmpl->Instantiate(runtime, parent);
        runtime.EndBuild(ring);
        if (!ring || !ring->IsAlive()) break;
        ring->SetName(fmt::format("Finger{}", i));
        ring->SetActive(false);
        engine::GameObject* id = ring->Find("Id");
        // Both lists grow together, with a null handle when there is no Id child, so that ring i
        // and its text keep the same index.
        rings_.emplace_back(ring);
        ringIds_.emplace_back(id ? id->GetComponent<engine::Text>() : nullptr);
    }
}

void TouchDiagnostics::Reset() {
    fingerCount_ = 0;
    overflow_ = 0;
    move_ = {};
    aim_ = {};
    target_ = -1;
}

void TouchDiagnostics::OnFrame() {
    Step(engine::Input::touches(), engine::Input::screenSize(), InputManager::PadMove(), InputManager::PadAim(),
         engine::Input::padConnected(), engine::Time::unscaledTime());
}

void TouchDiagnostics::Track(const engine::Touch& touch, Vec2 screen, double now) {
    Finger* f = nullptr;
    // A lifted entry with the same id matches only a fresh landing. A finger that comes back while
    // its old line lingers thus reuses that line rather than being listed twice.
    for (size_t i = 0; i < fingerCount_ && !f; ++i)
        if (fingers_[i].id == touch.fingerId && (fingers_[i].down || touch.phase == TouchPhase::Began)) f = &fingers_[i];
    if (!f) {
        if (fingerCount_ == kMaxFingers) {
            // Full: a lifted finger makes room for a new one; ten down at once and the rest are counted.
            const auto lifted = std::find_if(fingers_.begin(), fingers_.begin() + fingerCount_,
                                             [](const Finger& x) { return !x.down; });
            if (lifted == fingers_.begin() + fingerCount_) {
                ++overflow_;
                return;
            }
            // Moves the later entries down one place, so the order of the list is kept; the entry
            // dropped is the earliest lifted one.
            std::move(lifted + 1, fingers_.begin() + fingerCount_, lifted);
            --fingerCount_;
        }
        f = &fingers_[fingerCount_++];
        *f = Finger{};
        f->id = touch.fingerId;
    }
    const bool landed = touch.phase == TouchPhase::Began;
    f->position = touch.position;
    f->phase = touch.phase;
    f->lastSeen = now;
    f->down = touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled;
    if (landed) {
        // A finger pressing a control (the topmost graphic under it belongs to a working button)
        // takes no stick, as in a level.
        bool onControl = false;
        // There is room for one hit only. The graphic hit may be a child of the control, such as
        // its label, so the handler is looked for among its parents too.
        engine::UiHit hit;
        if (engine::UiSystem* ui = engine::UiSystem::Current();
            ui && ui->Raycast(touch.position, std::span<engine::UiHit>(&hit, 1)) > 0 && hit.interactable)
            if (const auto* handler = hit.graphic->gameObject().GetComponentInParent<engine::PointerHandler>())
                onControl = handler->isActiveAndEnabled() && handler->Interactable();
        f->onControl = onControl;
        if (!onControl && screen.x > 0) {
            // The controls' own rule: the side decides the stick, and a taken stick stays taken.
            Stick* stick = InputManager::MoveSide(touch.position.x / screen.x) ? &move_ : &aim_;
            // Start and current begin equal, so the drag is zero until the finger moves. Sticks
            // are taken only on landing: a second finger on a held side stays without one even
            // after the first lifts.
            if (stick->finger == -1) *stick = Stick{touch.fingerId, touch.position, touch.position, false};
        }
        return;
    }
    for (Stick* stick : {&move_, &aim_}) {
        if (stick->finger != touch.fingerId) continue;
        if (f->down) {
            // The flag stays set once the finger has moved, so a drag brought back to its start
            // still reads as a drag of zero, not as an undragged hold.
            if (touch.phase == TouchPhase::Moved) stick->dragged = true;
            stick->current = touch.position;
        } else {
            *stick = Stick{};
        }
    }
}

void TouchDiagnostics::Step(std::span<const engine::Touch> touches, Vec2 screen, Vec2 padMove, Vec2 padAim,
                            bool padConnected, double now) {
    overflow_ = 0;
    for (const engine::Touch& touch : touches) Track(touch, screen, now);
    // A finger down last frame and missing from this one vanished without ending: that is a fault
    // worth seeing, so it shows as cancelled.
    for (size_t i = 0; i < fingerCount_; ++i) {
        Finger& f = fingers_[i];
        // Track stamped each finger it saw with this same now, so an exact comparison finds the
        // missing ones. It relies on now differing from one call to the next.
        if (!f.down || f.lastSeen == now) continue;
        f.down = false;
        f.phase = TouchPhase::Canceled;
        // Starts the linger when the loss is noticed: with 1.5 s, a finger lost at 10.0 is still
        // listed at 11.5 and gone in the first frame after.
        f.lastSeen = now;
        for (Stick* stick : {&move_, &aim_})
            if (stick->finger == f.id) *stick = Stick{};
    }
    // Lifted fingers linger, then leave the list (in landing order).
    const auto gone = std::remove_if(fingers_.begin(), fingers_.begin() + fingerCount_,
                                     [now](const Finger& f) { return !f.down && now - f.lastSeen > kLingerSeconds; });
    fingerCount_ = static_cast<size_t>(gone - fingers_.begin());
    Aim(screen, padAim);
    Show(screen, padMove, padAim, padConnected);
}

bool TouchDiagnostics::PixelOf(const engine::GameObject& o, Vec2 screen, Vec2& out) {
    engine::UiRect rect;
    if (!engine::UiLayout::RectOf(o, screen, rect)) return false;
    out = (rect.min + rect.max) * 0.5f;
    return true;
}

void TouchDiagnostics::Aim(Vec2 screen, Vec2 padAim) {
    float acquire = acquireAngle, swing = breakAngle;
    if (const SinglePlayerNetworkedPlayer* player = SinglePlayerNetworkedPlayer::myPlayer()) {
        acquire = player->aimAssistAcquireAngle;
        swing = player->aimAssistBreakAngle;
    }
    Vec2 aim(0.0f);
    if (aim_.finger != -1 && aim_.Drag() != Vec2(0.0f)) aim = aim_.Drag();
    else if (padAim != Vec2(0.0f)) aim = padAim;
    Vec2 from(0.0f);
    const engine::GameObject* c = centre.Get();
    std::array<AimTargetPicker::Candidate, 8> candidates{};
    const size_t n = std::min(targets.size(), candidates.size());
    // The order of the tests counts: c is checked before it is used, PixelOf fills from for the
    // branch below, and the height must be positive because it divides the distances there.
    if (aim == Vec2(0.0f) || !c || !PixelOf(*c, screen, from) || screen.y <= 0) {
        target_ = -1; // letting go of the aim drops the target, as in a level
    } else {
        for (size_t i = 0; i < n; ++i) {
            Vec2 at(0.0f);
            const engine::Image* t = targets[i].Get();
            if (!t || !PixelOf(t->gameObject(), screen, at)) {
                candidates[i].visible = false;
                continue;
            }
            candidates[i] = {Length(at - from) / screen.y, AngleBetween(aim, at - from), true};
        }
        // The held target is judged before a new pick, so a nearer one cannot take over while it
        // is kept. With the default angles, a target 60 degrees off is kept (90 to let go) but
        // would not be picked afresh (30 to acquire).
        if (target_ >= 0 && static_cast<size_t>(target_) < n &&
            AimTargetPicker::Judge(!candidates[static_cast<size_t>(target_)].visible, 0.0f,
                                   candidates[static_cast<size_t>(target_)].angle,
                                   swing) != AimTargetPicker::Verdict::Keep)
            target_ = -1;
        if (target_ < 0)
            target_ = AimTargetPicker::Pick(std::span<const AimTargetPicker::Candidate>(candidates.data(), n),
                                            std::numeric_limits<float>::infinity(), acquire, true);
        if (target_ >= 0) targetAngle_ = candidates[static_cast<size_t>(target_)].angle;
    }
    for (size_t i = 0; i < targets.size(); ++i)
        if (engine::Image* t = targets[i].Get()) t->color = static_cast<int>(i) == target_ ? kTargetHeld : kTargetIdle;

    assistBuffer_.clear();
    if (target_ >= 0)
        Line(assistBuffer_, "AIM ASSIST  target {}, {:.0f}° off the aim", target_ + 1, targetAngle_);
    else if (aim != Vec2(0.0f))
        Line(assistBuffer_, "AIM ASSIST  no target within {:.0f}° of the aim", acquire);
    else
        Line(assistBuffer_, "AIM ASSIST  aim at a target to pick it");
    Line(assistBuffer_, "  picks within {:.0f}°, lets go past {:.0f}°", acquire, swing);
    if (SinglePlayerNetworkedPlayer* player = SinglePlayerNetworkedPlayer::myPlayer()) {
        IEnemy* held = player->aimAssistTargetObject ? player->aimAssistTarget : nullptr;
        if (held) Line(assistBuffer_, "IN THE LEVEL  the assist holds a {}", ToString(held->GetEnemyType()));
        else Line(assistBuffer_, "IN THE LEVEL  the assist holds nothing");
    }
    ::Show(assistText, assistBuffer_);
}

void TouchDiagnostics::Show(Vec2 screen, Vec2 padMove, Vec2 padAim, bool padConnected) {
    size_t down = 0;
    for (size_t i = 0; i < fingerCount_; ++i) down += fingers_[i].down ? 1 : 0;
    fingersBuffer_.clear();
    Line(fingersBuffer_, "FINGERS  {} down", down + overflow_);
    if (fingerCount_ == 0) Line(fingersBuffer_, "  touch the screen anywhere");
    for (size_t i = 0; i < fingerCount_; ++i) {
        const Finger& f = fingers_[i];
        const char* role = f.id == move_.finger ? "  MOVE" : f.id == aim_.finger ? "  AIM" : f.onControl ? "  ON A CONTROL" : "";
        Line(fingersBuffer_, "#{}  {:.0f}, {:.0f} px  ({:.2f}, {:.2f})  {}{}", f.id, f.position.x, f.position.y,
             screen.x > 0 ? f.position.x / screen.x : 0.0f, screen.y > 0 ? f.position.y / screen.y : 0.0f,
             PhaseName(f.phase), f.down ? role : "");
    }
    if (overflow_ > 0) Line(fingersBuffer_, "  and {} more", overflow_);
    ::Show(fingersText, fingersBuffer_);

    sticksBuffer_.clear();
    const auto stick = [&](const char* name, const Stick& s) {
        if (s.finger == -1) {
            Line(sticksBuffer_, "{}  free", name);
            return;
        }
        // Both axes are divided by the height, so the direction survives on a wide screen: a drag
        // of 108 px straight up at 1080 px high shows as +0.00, +0.10 toward 90°.
        const Vec2 d = screen.y > 0 ? s.Drag() / screen.y : Vec2(0.0f);
        if (!s.dragged && d == Vec2(0.0f)) Line(sticksBuffer_, "{}  finger {}, held, not dragged", name, s.finger);
        else Line(sticksBuffer_, "{}  finger {}, drag {:+.2f}, {:+.2f} toward {:.0f}°", name, s.finger, d.x, d.y, Heading(d));
    };
    stick("MOVE STICK", move_);
    stick("AIM STICK", aim_);
    if (padConnected)
        Line(sticksBuffer_, "PAD  left {:+.2f}, {:+.2f}   right {:+.2f}, {:+.2f}", padMove.x, padMove.y, padAim.x, padAim.y);
    else
        Line(sticksBuffer_, "PAD  none connected");
    Line(sticksBuffer_, "  drags in screen heights");
    ::Show(sticksText, sticksBuffer_);

    // Ring i stands for the i-th listed finger, not for one finger for good. When an entry leaves
    // the list the later ones move to lower rings, so place, colour and id are set again each
    // frame.
    for (size_t i = 0; i < rings_.size(); ++i) {
        engine::GameObject* ring = rings_[i].Get();
        if (!ring) continue;
        const bool shown = i < fingerCount_ && screen.x > 0 && screen.y > 0;
        if (ring->activeSelf() != shown) ring->SetActive(shown);
        if (!shown) continue;
        const Finger& f = fingers_[i];
        // Both anchors on one point place the ring by screen fraction: 960, 270 px of 1920 x 1080
        // is 0.5, 0.25.
        if (auto* rect = ring->GetComponent<engine::RectTransform>()) rect->anchorMin = rect->anchorMax = f.position / screen;
        if (auto* image = ring->GetComponent<engine::Image>())
            image->color = !f.down ? kRingLifted : f.id == move_.finger ? kRingMove : f.id == aim_.finger ? kRingAim : kRingFree;
        if (engine::Text* id = ringIds_[i].Get()) {
            char digits[16];
            // The longest int32_t takes 11 characters, so 16 suffice. format_to_n writes no
            // terminator, hence the length taken from end.out.
            const auto end = fmt::format_to_n(digits, sizeof digits, "{}", f.id);
            id->SetText(std::string_view(digits, end.out));
        }
    }
}
