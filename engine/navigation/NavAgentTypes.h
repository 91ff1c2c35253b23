#pragma once
// Handles and tunables of navigation agents.
#include <cstdint>

namespace engine {

// Generation-checked handle to an agent of a NavigationWorld. Generation 0 is the empty handle; a
// removed agent's handle goes stale and reads as empty.
struct AgentId {
    uint32_t index = 0;
    uint32_t generation = 0;

    bool IsEmpty() const { return generation == 0; }
    explicit operator bool() const { return !IsEmpty(); }
    bool operator==(const AgentId&) const = default;
};

struct AgentParams {
    float radius = 0.5f;           // metres, > 0; spacing kept from other agents of the same area
    float height = 2.f;            // metres, > 0
    float speed = 3.5f;            // metres per second, >= 0
    float acceleration = 8.f;      // metres per second squared, > 0; also the braking rate
    float angularSpeed = 120.f;    // degrees per second, >= 0; how fast the facing turns
    float stoppingDistance = 0.f;  // metres, >= 0; the agent stops this far (along its path) from the end
};

} // namespace engine
