#pragma once
// Handle to a collider of a PhysicsWorld. A zero generation is the empty handle; destroying a collider
// bumps its slot's generation, so handles kept past a Destroy read as invalid even once the slot is
// reused by a new collider.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace engine {

struct ColliderId {
    uint32_t index = 0;
    uint32_t generation = 0;

    constexpr bool IsEmpty() const { return generation == 0; }
    constexpr bool operator==(const ColliderId&) const = default;
};

} // namespace engine

// Lets the glue layer key maps by collider (the collider registry does).
template <> struct std::hash<engine::ColliderId> {
    size_t operator()(const engine::ColliderId& id) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(id.generation) << 32) | id.index);
    }
};
