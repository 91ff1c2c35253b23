/*
 * Spawns floating numbers from a pool and animates them until they expire. Create picks colour,
 * text and size from the kind of event and writes them into a pooled instance; OnStart then stamps
 * its lifetime, and OnFrame moves and fades it before handing it back. Because instances are
 * reused, Create has to set again whatever an earlier use changed.
 */
#include "progression/HealthMarker.h"

#include <algorithm>

#include <fmt/format.h>

#include "content/TemplateLibrary.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "effects/ObjectPoolManager.h"
#include "math/Random.h"
#include "math/Rotation.h"
#include "player/GameCamera.h"
#include "render/WorldTextRenderer.h"
#include "ui/StyleManager.h"

namespace {
constexpr engine::Color kBlack{0, 0, 0, 1};

// Clamps the weight, so a fade curve that overshoots [0, 1] cannot push a colour past its two
// ends.
engine::Color Lerp(const engine::Color& a, const engine::Color& b, float k) {
    k = std::clamp(k, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

bool ShownNegated(E_HEALTH_MARKER_TYPE type) {
    return type == E_HEALTH_MARKER_TYPE::HEALTH_DAMAGE || type == E_HEALTH_MARKER_TYPE::SHIELDS_DAMAGE ||
           type == E_HEALTH_MARKER_TYPE::CRIT_DAMAGE;
}
} // namespace

void HealthMarker::Describe(engine::TypeBuilder<HealthMarker>& t) {
    t.Field("textMesh", &HealthMarker::textMesh);
    t.Field("fadeCurve", &HealthMarker::fadeCurve);
}

engine::Color HealthMarker::ColorFor(E_HEALTH_MARKER_TYPE type, bool onPlayer) {
    const StyleManager* style = StyleManager::Instance();
    if (!style) return kBlack;
    // The player's own colours are tested first, since the switch below would otherwise pick the
    // general ones. A critical hit keeps its critical colour even on the player.
    if (onPlayer && type == E_HEALTH_MARKER_TYPE::HEALTH_DAMAGE) return style->playerDamageColor;
    if (onPlayer && type == E_HEALTH_MARKER_TYPE::SHIELDS_DAMAGE) return style->playerShieldsDamageColor;
    switch (type) {
    case E_HEALTH_MARKER_TYPE::HEALTH_DAMAGE: return style->healthDamageColor;
    case E_HEALTH_MARKER_TYPE::HEALTH_HEAL: return style->healthColor;
    case E_HEALTH_MARKER_TYPE::SHIELDS_DAMAGE: return style->shieldsDamageColor;
    case E_HEALTH_MARKER_TYPE::CRIT_DAMAGE: return style->criticalDamageColor;
    // Has no colour in the style settings used here and falls through to black.
    case E_HEALTH_MARKER_TYPE::SHIELDS_HEAL: break;
    }
    return kBlack;
}

std::string HealthMarker::TextFor(E_HEALTH_MARKER_TYPE type, int32_t value) {
    // Negate in 64 bits: the smallest int32 has no positive counterpart.
    const int64_t shown = ShownNegated(type) ? -static_cast<int64_t>(value) : value;
    // Only the plus sign needs adding, as a negative number prints its own minus: damage of 12
    // gives "-12", healing of 25 gives "+25".
    return fmt::format("{0}{1}", shown > 0 ? "+" : "", shown);
}

HealthMarker* HealthMarker::Create(engine::Vec3 position, E_HEALTH_MARKER_TYPE type, int32_t value, bool onPlayer) {
    engine::TemplateLibrary* library = engine::TemplateLibrary::Current();
    const engine::Template* prefab = library ? library->Load(kPrefabPath) : nullptr;
    if (!prefab) return nullptr;

    const engine::Color color = ColorFor(type, onPlayer);
    auto& random = engine::Random::Shared();
    // Scatters the number 0.2 to 1 unit in a random direction, so that several hits on one spot do
    // not cover each other exactly.
    const engine::Vec3 at = position + random.OnUnitSphere() * random.Range(0.2f, 1.0f);

    // The forward axis points from the camera to the number, and is fixed here at creation;
    // OnFrame does not turn it again.
    const engine::Quat facing = engine::Rotation::LookRotation(at - GameCamera::position, GameCamera::up);

    engine::GameObject* obj = ObjectPoolManager::CreatePooled(prefab, at, facing);
    HealthMarker* marker = obj ? obj->GetComponent<HealthMarker>() : nullptr;
    if (!marker) {
        // The object was already taken from the pool, so it goes back before the failure is
        // reported.
        if (obj) ObjectPoolManager::DestroyPooled(obj);
        engine::Log::Error(std::string(kPrefabPath) + ": template has no HealthMarker component");
        return nullptr;
    }
    marker->startColor = color;
    // Keeps the hue and drops only the opacity, so the fade does not shift towards another colour.
    marker->endColor = {color.r, color.g, color.b, 0};
    if (engine::WorldTextRenderer* text = marker->textMesh.Get()) {
        text->text = TextFor(type, value);
        text->color = color;
        // The template's size is read once, while still unscaled. Reading it at each reuse would
        // compound the scale: a size of 4 would become 6 after one critical hit and 9 after the
        // next.
        if (marker->baseSize < 0) marker->baseSize = text->size;
        const bool hurtsPlayer = onPlayer && ShownNegated(type);
        text->size = marker->baseSize * (type == E_HEALTH_MARKER_TYPE::CRIT_DAMAGE ? kCritScale : hurtsPlayer ? kPlayerScale : 1.0f);
    }
    return marker;
}

void HealthMarker::OnStart() {
    startTime = static_cast<float>(engine::Time::time());
    killTime = startTime + kLifetime;
}

void HealthMarker::OnFrame() {
    const auto now = static_cast<float>(engine::Time::time());
    // Expiry is checked first, and the return keeps an object already handed back from being moved
    // or recoloured.
    if (now >= killTime) {
        ObjectPoolManager::DestroyPooled(&gameObject());
        return;
    }
    transform().Translate(engine::Vec3(0, kRiseSpeed * engine::Time::deltaTime(), 0), true);
    const float u = std::clamp((now - startTime) / (killTime - startTime), 0.0f, 1.0f);
    // The curve gives the weight of the full colour, hence the end colour comes first. With the
    // default curve, at 0.5 seconds u is 0.25 and the opacity 0.75.
    if (engine::WorldTextRenderer* text = textMesh.Get()) text->color = Lerp(endColor, startColor, fadeCurve.Evaluate(u));
}
