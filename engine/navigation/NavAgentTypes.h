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

// How hard an agent works at not walking into other agents.
// - None: walks its path as if alone; others may still steer around it.
// - Low, Medium: keeps apart from its neighbours and samples fewer (Low) or more (Medium) velocities
//   for a way past them.
// - High: the crowd's full sampling; the agents' behaviour when nothing is said.
enum class NavAvoidance : uint8_t { None, Low, Medium, High };

struct AgentParams {
    float radius = 0.5f;           // metres, > 0; spacing kept from other agents of the same area
    float height = 2.f;            // metres, > 0
    float speed = 3.5f;            // metres per second, >= 0
    float acceleration = 8.f;      // metres per second squared, > 0; also the braking rate
    float angularSpeed = 120.f;    // degrees per second, >= 0; how fast the facing turns
    float stoppingDistance = 0.f;  // metres, >= 0; the agent stops this far (along its path) from the end
    NavAvoidance avoidance = NavAvoidance::High;
};

} // namespace engine
