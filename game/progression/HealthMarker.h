#pragma once
// A floating number over whoever was hurt or healed: it rises 0.5 units per second and fades out
// over 2 seconds, then returns to its pool.
#include <cstdint>
#include <string>
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "math/Curve.h"
#include "math/Types.h"
#include "progression/E_HEALTH_MARKER_TYPE.h"

namespace engine {
class WorldTextRenderer;
}

class HealthMarker : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<HealthMarker>& t);
    std::string_view TypeName() const override { return "HealthMarker"; }

    static constexpr const char* kPrefabPath = "Prefabs/SinglePlayer/HealthMarker";
    static constexpr float kLifetime = 2.0f;  // game seconds
    static constexpr float kRiseSpeed = 0.5f; // units per second

    engine::Handle<engine::WorldTextRenderer> textMesh;
    // Opacity by normalised age: 1 full colour, 0 transparent (tunable).
    engine::Curve fadeCurve = engine::Curve::Linear(0, 1, 1, 0);
    float startTime = 0; // game seconds
    float killTime = 0;
    engine::Color startColor{1, 1, 1, 1};
    engine::Color endColor{1, 1, 1, 0};
    float baseSize = -1; // the template's text size, read at the first use

    // Shows `value` (positive for damage and healing alike) near the world point `position`.
    // nullptr when the template cannot be had.
    // `onPlayer` marks damage the player takes: it shows in the player's own damage colours and a
    // little larger, so that what you deal and what you take never look alike.
    static HealthMarker* Create(engine::Vec3 position, E_HEALTH_MARKER_TYPE type, int32_t value, bool onPlayer = false);
    static constexpr float kCritScale = 1.5f;   // text size of a critical hit's number
    static constexpr float kPlayerScale = 1.2f; // text size of damage to the player

    // What a kind shows: its colour (from the style settings; black without them or for an unknown
    // kind) and the text for `value`, "+25", "-12" or a bare "0".
    static engine::Color ColorFor(E_HEALTH_MARKER_TYPE type, bool onPlayer = false);
    static std::string TextFor(E_HEALTH_MARKER_TYPE type, int32_t value);

protected:
    void OnStart() override;
    void OnFrame() override;
};
