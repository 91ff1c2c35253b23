/*
 * Points an arrow towards the current room's open door while that door is outside the visible part
 * of the screen. Each late frame picks a door through Target, projects it with the main camera and
 * lets Place turn the pixel position into an edge position and an angle. The result is converted
 * to canvas units and given a pulse, and the image is switched on or off to match. Place works
 * from its arguments alone, without the scene.
 */
#include "session/ExitArrow.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/Time.h"
#include "input/Input.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "render/CameraComponent.h"
#include "session/Door.h"
#include "session/LevelRoom.h"
#include "session/SinglePlayerLevelManager.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"

namespace {
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
constexpr float kPulse = 0.12f; // share the arrow grows by at the top of its pulse
} // namespace

void ExitArrow::Describe(engine::TypeBuilder<ExitArrow>& t) {
    t.Field("arrow", &ExitArrow::arrow);
    t.Field("edgeMargin", &ExitArrow::edgeMargin);
    t.Field("screenInset", &ExitArrow::screenInset);
    t.Field("pulsePeriod", &ExitArrow::pulsePeriod);
}

Door* ExitArrow::Target() {
    const SinglePlayerLevelManager* level = SinglePlayerLevelManager::Instance();
    const LevelRoom* room = level ? level->CurrentRoom() : nullptr;
    if (!room || level->IsTransitioning()) return nullptr;
    for (const auto& handle : room->doors)
        if (Door* door = handle.Get(); door && (door->isOpen || door->isOpening) && !door->isTransitioning) return door;
    return nullptr;
}

bool ExitArrow::Place(engine::Vec3 doorPixel, engine::Vec2 screen, engine::Vec4 area, float inset, engine::Vec2& at,
                      float& angle) {
    // An inset of 0.04 on a screen 1000 pixels wide counts x from 40 to 960 as visible.
    const engine::Vec2 lo = screen * inset, hi = screen * (1.0f - inset);
    if (doorPixel.z > 0.0f && doorPixel.x >= lo.x && doorPixel.x <= hi.x && doorPixel.y >= lo.y && doorPixel.y <= hi.y)
        return false;
    const engine::Vec2 areaMin(area.x, area.y), areaMax(area.z, area.w);
    const engine::Vec2 centre = 0.5f * (areaMin + areaMax);
    engine::Vec2 d = engine::Vec2(doorPixel) - centre;
    // Behind the camera a projected point comes out mirrored through the centre.
    if (doorPixel.z <= 0.0f) d = -d;
    // A door projected onto the centre gives no direction, so the arrow falls back to pointing
    // down; with d at zero, t would keep its huge start value.
    if (glm::dot(d, d) < 1e-6f) d = engine::Vec2(0.0f, -1.0f);
    // Out from the centre along d to the first edge of the area.
    float t = std::numeric_limits<float>::max();
    const engine::Vec2 half = 0.5f * (areaMax - areaMin);
    // The smaller ratio belongs to the edge reached first: half (800, 400) and d (1600, 400) give
    // t = min(0.5, 1) = 0.5, an offset of (800, 200). The clamp to 0 stops a negative half, from
    // margins wider than the area, from sending the arrow the opposite way.
    if (d.x != 0.0f) t = std::min(t, std::max(half.x, 0.0f) / std::abs(d.x));
    if (d.y != 0.0f) t = std::min(t, std::max(half.y, 0.0f) / std::abs(d.y));
    at = centre + d * t;
    angle = std::atan2(d.y, d.x) * kRadToDeg;
    return true;
}

void ExitArrow::OnLateFrame() {
    engine::Image* image = arrow.Get();
    if (!image) return;
    bool show = false;
    const SinglePlayerNetworkedPlayer* player = SinglePlayerNetworkedPlayer::myPlayer();
    const Door* door = player && player->IsAlive() ? Target() : nullptr;
    const engine::CameraComponent* camera = engine::CameraComponent::main();
    const engine::Canvas* canvas = image->gameObject().GetComponentInParent<engine::Canvas>();
    auto* rect = image->gameObject().GetComponent<engine::RectTransform>();
    if (door && camera && canvas && rect && canvas->space == engine::CanvasSpace::Screen) {
        const engine::Vec2 screen = engine::Input::screenSize();
        const float scale = canvas->ScaleFactor(screen);
        const engine::UiRect root = canvas->RootRect(screen);
        const engine::UiRect safe = canvas->SafeRect(screen);
        const float m = edgeMargin;
        // The safe area less the margin, in pixels (canvas units times the scale).
        const engine::Vec4 area((safe.min.x + m) * scale, (safe.min.y + m) * scale, (safe.max.x - m) * scale,
                                (safe.max.y - m) * scale);
        const engine::Vec3 doorPixel = camera->WorldToScreenPoint(door->transform().position() + engine::Vec3(0, 1, 0));
        engine::Vec2 at(0.0f);
        float angle = 0.0f;
        if (scale > 0.0f && Place(doorPixel, screen, area, screenInset, at, angle)) {
            show = true;
            // The arrow hangs from the canvas's bottom-left corner.
            rect->anchorMin = rect->anchorMax = engine::Vec2(0.0f);
            // Place answers in screen pixels; dividing by the scale gives canvas units, and
            // root.min is the corner the anchor refers to.
            rect->SetAnchoredPosition(at / scale - root.min);
            image->rotation = angle;
            // The floor of 0.1 also keeps a zero period out of the division below.
            const double period = std::max(0.1f, pulsePeriod);
            const auto phase = static_cast<float>(std::fmod(engine::Time::time(), period) / period);
            // The scale runs from 1 at phase 0 to 1.12 at phase 0.5 and back, without a jump where
            // the phase wraps.
            const float s = 1.0f + kPulse * 0.5f * (1.0f - std::cos(phase * 6.2831853f));
            image->transform().SetLocalScale(engine::Vec3(s, s, 1.0f));
        }
    }
    if (image->enabled() != show) image->SetEnabled(show);
}
