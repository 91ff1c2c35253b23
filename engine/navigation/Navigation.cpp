/*
 * Forwards static navigation queries to the world of the current runtime's NavigationSystem.
 * World() looks it up anew on each call, so results follow a change of runtime, and each query
 * turns a null world into its own failure value.
 */
#include "navigation/Navigation.h"

#include "core/Runtime.h"
#include "navigation/NavigationSystem.h"

namespace engine {

NavigationWorld* Navigation::World() {
    NavigationSystem* s = NavigationSystem::For(Runtime::Current());
    return s ? &s->world() : nullptr;
}

int Navigation::FindArea(std::string_view name) {
    const NavigationWorld* w = World();
    return w ? w->FindArea(name) : -1;
}

uint32_t Navigation::AreaMask(std::string_view name) {
    const NavigationWorld* w = World();
    return w ? w->AreaMask(name) : 0u;
}

std::optional<NavHit> Navigation::SamplePosition(Vec3 point, float maxDistance, uint32_t areaMask) {
    const NavigationWorld* w = World();
    return w ? w->SamplePosition(point, maxDistance, areaMask) : std::nullopt;
}

PathStatus Navigation::CalculatePath(Vec3 start, Vec3 end, uint32_t areaMask, NavPath& out) {
    const NavigationWorld* w = World();
    // Cleared so that a path left in out by an earlier query cannot be followed.
    if (!w) {
        out.Clear();
        return PathStatus::Invalid;
    }
    return w->CalculatePath(start, end, areaMask, out);
}

NavRaycastResult Navigation::Raycast(Vec3 start, Vec3 end, uint32_t areaMask) {
    const NavigationWorld* w = World();
    if (w) return w->Raycast(start, end, areaMask);
    // The defaults already say blocked, distance 0 and area -1; only position needs filling in.
    NavRaycastResult r;
    r.position = start;
    return r;
}

} // namespace engine
