#include "player/BodyPart.h"

#include "animation/AnimationController.h"
#include "core/GameObject.h"
#include "core/LayerNames.h"
#include "core/Time.h"
#include "player/Body.h"
#include "services/Util.h"

namespace {
// The body templates the game ships; CreateRandom draws among them.
constexpr const char* kBodyIds[] = {"_Jin"};
} // namespace

void BodyPart::FirstActive() {
    // Body parts are not stored yet: every part reads as locked until unlocked in this process.
}

void BodyPart::Unlock() { unlocked = true; }
void BodyPart::Lock() { unlocked = false; }

void BodyPart::StopAnimations() {
    if (auto* anim = gameObject().GetComponentInChildren<engine::AnimationController>(true)) anim->SetEnabled(false);
}

Body* BodyPart::CreateRandom() {
    const size_t count = std::size(kBodyIds);
    const size_t pick = static_cast<size_t>(engine::Time::frameCount() % count);
    Body* body = Body::CreateBody(kBodyIds[pick]);
    if (!body) return nullptr;
    Util::SetLayerRecursively(&body->gameObject(), engine::LayerNames::NameToLayer("UI"));
    body->gameObject().SetName("RandomBodyPart");
    return body;
}
