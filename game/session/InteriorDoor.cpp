/*
 * Opens the door when a collider enters and closes it once the list of occupants has stayed empty
 * for the close delay. TriggerEnter and TriggerExit keep that list, while OnFrame reads it,
 * refreshes the time stamp and does the closing. OnStart has to run first to find the animation
 * controller; without one, the open state and the sounds still work.
 */
#include "session/InteriorDoor.h"

#include <algorithm>

#include "animation/AnimationController.h"
#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "effects/SoundManager.h"
#include "physics/Collider.h"

void InteriorDoor::Describe(engine::TypeBuilder<InteriorDoor>& t) {
    t.Field("dynamicObjects", &InteriorDoor::dynamicObjects);
    t.Field("openSound", &InteriorDoor::openSound);
    t.Field("closeSound", &InteriorDoor::closeSound);
}

void InteriorDoor::OnStart() {
    occupantColliders.reserve(16); // the player and a crowd walking through, without growing mid-fight
    opened = false;
    doorsAnim = engine::Handle<engine::AnimationController>(gameObject().GetComponent<engine::AnimationController>());
    if (engine::AnimationController* a = doorsAnim.Get()) a->SetBool("Open", false);
}

void InteriorDoor::Open() {
    if (!opened) SoundManager::PlaySoundAt(openSound, transform().position(), kOpenVolume);
    lastOpenTime = static_cast<float>(engine::Time::time());
    opened = true;
    if (engine::AnimationController* a = doorsAnim.Get()) a->SetBool("Open", true);
}

void InteriorDoor::TriggerEnter(engine::Collider& other) {
    Open();
    // Each collider is listed once, so a repeated enter is still undone by one exit.
    engine::Handle<engine::Collider> h(&other);
    if (std::find(occupantColliders.begin(), occupantColliders.end(), h) == occupantColliders.end())
        occupantColliders.push_back(h);
}

void InteriorDoor::TriggerExit(engine::Collider& other) {
    engine::Handle<engine::Collider> h(&other);
    std::erase(occupantColliders, h);
}

void InteriorDoor::OnFrame() {
    const float now = static_cast<float>(engine::Time::time());
    if (opened) {
        if (!occupantColliders.empty()) {
            // Restarts the delay while the list has an entry: last occupied at 10.0, the door
            // closes on the first frame after 11.0.
            lastOpenTime = now;
        } else if (now > lastOpenTime + kCloseDelay) {
            opened = false;
            if (engine::AnimationController* a = doorsAnim.Get()) a->SetBool("Open", false);
            SoundManager::PlaySoundAt(closeSound, transform().position(), kCloseVolume);
        }
    }
    if (now > nextCleanTime) {
        // A handle whose collider no longer exists would keep the list non-empty and hold the door
        // open if no exit came for it.
        std::erase_if(occupantColliders, [](const engine::Handle<engine::Collider>& c) { return !c; });
        nextCleanTime = now + kCleanInterval;
    }
}

void InteriorDoor::EnableDynamicObjects() {
    for (auto& o : dynamicObjects)
        if (engine::GameObject* g = o.Get()) g->SetActive(true);
}
