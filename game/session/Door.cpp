/*
 * Drives a door through its three state flags and turns the player's presence in an open doorway
 * into a request for the next room. Open changes the visual at once and starts DelayedOpen, which
 * sets isOpen after kOpenDelay; only then does OnTriggerStay react. The static helpers work on
 * directions alone and touch no door.
 */
#include "session/Door.h"

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "math/Rotation.h"
#include "physics/Collider.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "session/DoorVisual.h"
#include "session/SinglePlayerLevelManager.h"

#include <fmt/format.h>

void Door::Describe(engine::TypeBuilder<Door>& t) {
    t.Field("doorVisual", &Door::doorVisual);
    t.Field("direction", &Door::direction);
    t.Field("position", &Door::position);
}

void Door::Open() {
    if (!isActiveAndEnabled() || isOpen || isOpening) return;
    engine::Log::InfoF("Open door {}", Id().index);
    isTransitioning = false;
    if (DoorVisual* v = doorVisual.Get()) v->Open();
    // Makes further Open calls return early during the delay, so they do not start another
    // sequence.
    isOpening = true;
    StartSequence(DelayedOpen());
}

engine::Sequence Door::DelayedOpen() {
    co_await engine::Wait::Seconds(kOpenDelay);
    engine::Log::InfoF("Delayed open door {}", Id().index);
    isOpen = true;
    isOpening = false;
}

// Works from any state and clears all three flags, so a later Open passes its guard if the
// component is active and enabled.
void Door::Close() {
    isOpen = false;
    isTransitioning = false;
    isOpening = false;
    if (DoorVisual* v = doorVisual.Get()) v->Close();
}

engine::Vec3 Door::SpawnPosition() const {
    if (engine::GameObject* p = position.Get()) return p->transform().position();
    return transform().position();
}

void Door::OnTriggerStay(engine::Collider& other) {
    if (!isOpen || isTransitioning) return;
    // Only the player walks the level on; enemies and shots passing the doorway do not.
    if (!other.gameObject().GetComponentInParent<SinglePlayerNetworkedPlayer>(true)) return;
    // Latched before the call: the trigger keeps reporting while the player stands inside, and the
    // request must go out once, until Open or Close clears the flag.
    isTransitioning = true;
    if (SinglePlayerLevelManager* lm = SinglePlayerLevelManager::Instance()) lm->TryTransitionToNextRoom();
}

E_DOOR_DIRECTION Door::CounterpartDirection(E_DOOR_DIRECTION d) {
    switch (d) {
    case E_DOOR_DIRECTION::NORTH: return E_DOOR_DIRECTION::SOUTH;
    case E_DOOR_DIRECTION::SOUTH: return E_DOOR_DIRECTION::NORTH;
    case E_DOOR_DIRECTION::EAST: return E_DOOR_DIRECTION::WEST;
    case E_DOOR_DIRECTION::WEST: return E_DOOR_DIRECTION::EAST;
    default: return d;
    }
}

engine::Quat Door::DirectionToRotation(E_DOOR_DIRECTION d) {
    // The default of +x serves every direction that the two branches below do not name.
    engine::Vec3 look(1, 0, 0);
    if (d == E_DOOR_DIRECTION::WEST) look = engine::Vec3(-1, 0, 0);
    else if (d == E_DOOR_DIRECTION::SOUTH) look = engine::Vec3(0, 0, -1);
    return engine::Rotation::LookRotation(look, engine::Vec3(0, 1, 0));
}
