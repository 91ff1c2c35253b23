#pragma once
// A door of a room. It opens after a one-second delay and, while open, asks the level manager for
// the move to the next room when the player stands in its trigger volume.
//
// closed --Open--> opening (1 s) --> open --player inside--> transitioning; Close() returns it to
// closed, Open() clears isTransitioning so a reopened door can ask again. A delayed completion
// scheduled by Open() is not cancelled by Close().
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "math/Types.h"
#include "session/E_DOOR_DIRECTION.h"

namespace engine {
class Collider;
class GameObject;
} // namespace engine
class DoorVisual;

class Door : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<Door>& t);
    std::string_view TypeName() const override { return "Door"; }

    static constexpr float kOpenDelay = 1.0f; // game seconds

    engine::Handle<DoorVisual> doorVisual; // may be empty
    E_DOOR_DIRECTION direction = E_DOOR_DIRECTION::EAST;
    // Where a player is placed when spawned at or entering through this door; the door itself when
    // the content names none.
    engine::Handle<engine::GameObject> position;
    bool isOpen = false;
    bool isTransitioning = false;
    bool isOpening = false;

    void Open();
    void Close();
    // World position of `position` (or of the door).
    engine::Vec3 SpawnPosition() const;

    // NORTH<->SOUTH, EAST<->WEST; other values map to themselves.
    static E_DOOR_DIRECTION CounterpartDirection(E_DOOR_DIRECTION d);
    // Looking along -x for WEST, -z for SOUTH, +x for every other value.
    static engine::Quat DirectionToRotation(E_DOOR_DIRECTION d);

protected:
    void OnTriggerStay(engine::Collider& other) override;

private:
    engine::Sequence DelayedOpen();
};
