/*
 * Loads, stores and clears a part's unlocked state under its id, and builds a random body for the
 * UI. Unlock and Lock change the field and the preference together, so the next FirstActive reads
 * back the same state.
 */
#include "player/BodyPart.h"

#include "animation/AnimationController.h"
#include "core/GameObject.h"
#include "core/LayerNames.h"
#include "core/Time.h"
#include "player/Body.h"
#include "progression/TavPlayerPrefs.h"
#include "services/Util.h"

namespace {
// The body templates the game ships; CreateRandom draws among them.
constexpr const char* kBodyIds[] = {"_Jin"};
} // namespace

void BodyPart::FirstActive() {
    // A part never stored reads as locked.
    unlocked = TavPlayerPrefs::HasKey(id) && TavPlayerPrefs::GetInt(id, 0) == 1;
}

void BodyPart::Unlock() {
    unlocked = true;
    TavPlayerPrefs::SetInt(id, 1);
}

void BodyPart::Lock() {
    unlocked = false;
    TavPlayerPrefs::SetInt(id, 0);
}

void BodyPart::StopAnimations() {
    if (auto* anim = gameObject().GetComponentInChildren<engine::AnimationController>(true)) anim->SetEnabled(false);
}

Body* BodyPart::CreateRandom() {
    const size_t count = std::size(kBodyIds);
    // The frame count stands in for a random number; with one listed id the remainder is 0, so
    // "_Jin" is picked.
    const size_t pick = static_cast<size_t>(engine::Time::frameCount() % count);
    Body* body = Body::CreateBody(kBodyIds[pick]);
    if (!body) return nullptr;
    // The whole hierarchy moves to the "UI" layer, not just the root.
    Util::SetLayerRecursively(&body->gameObject(), engine::LayerNames::NameToLayer("UI"));
    body->gameObject().SetName("RandomBodyPart");
    return body;
}
