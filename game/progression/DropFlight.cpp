#include "progression/DropFlight.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/LayerNames.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "math/Random.h"
#include "physics/Collider.h"
#include "player/SinglePlayerNetworkedPlayer.h"

namespace {
constexpr float kAverageSpeed = 12.0f; // units per second over the flight, before the d2 factor
}

void DropFlight::Begin(engine::Vec3 restPosition, const engine::Transform* dest) {
    auto& random = engine::Random::Shared();
    const auto now = static_cast<float>(engine::Time::time());
    destTransform = dest ? engine::Handle<engine::GameObject>(&dest->gameObject()) : engine::Handle<engine::GameObject>();
    startPos = restPosition;
    spawnTime = now;
    startTime = now + random.Range(0.5f, 1.0f);
    const float distance = dest ? glm::distance(restPosition, dest->position()) : 0.0f;
    endTime = startTime + random.Range(0.6f, 1.0f) * distance / kAverageSpeed;
    // Brought up to date in the first frame: a drop placed while the switch is on still shifts its
    // timing once, which starts the pause from that frame (the same instant it was placed).
    lastGoToPlayer = false;
}

bool DropFlight::Step(engine::Transform& self, const engine::Curve& interpCurve, bool goToPlayer) {
    if (!goToPlayer) {
        lastGoToPlayer = false;
        return false;
    }
    const auto now = static_cast<float>(engine::Time::time());
    if (!lastGoToPlayer) {
        // The pause before take-off counts from the moment the room was cleared.
        const float d = now - spawnTime;
        spawnTime += d;
        startTime += d;
        endTime += d;
        lastGoToPlayer = true;
    }
    engine::GameObject* dest = destTransform.Get();
    if (!dest) return true;
    if (now < startTime) return false;
    if (now >= endTime) return true;
    const float u = std::clamp((now - startTime) / (endTime - startTime), 0.0f, 1.0f);
    const float k = std::clamp(interpCurve.Evaluate(u), 0.0f, 1.0f);
    self.SetPosition(glm::mix(startPos, dest->transform().position(), k));
    return false;
}

bool DropFlight::TouchCollects(const engine::Collider& other) {
    const engine::GameObject& obj = other.gameObject();
    const int playerLayer = engine::LayerNames::NameToLayer("Player");
    return (playerLayer >= 0 && obj.layer() == playerLayer) ||
           obj.GetComponentInParent<SinglePlayerNetworkedPlayer>(true) != nullptr;
}
