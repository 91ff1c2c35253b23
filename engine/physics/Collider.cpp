/*
 * Passes a component's enable, disable and destroy callbacks on to its runtime's physics system.
 */
#include "physics/Collider.h"

#include "core/GameObject.h"
#include "physics/PhysicsSystem.h"

namespace engine {

Collider::~Collider() {
    if (system_) system_->Forget(*this);
}

void Collider::OnEnable() {
    // Without a system the collider joins nothing, and the next enable looks again.
    if (!system_) system_ = PhysicsSystem::For(gameObject().runtime());
    if (system_) system_->Join(*this);
}

void Collider::OnDisable() {
    if (system_) system_->Leave(*this);
}

void Collider::OnDestroy() {
    if (system_) system_->Forget(*this);
}

std::optional<Aabb> Collider::bounds() const {
    if (!inWorld_ || !system_) return std::nullopt;
    return system_->world().Bounds(id_);
}

} // namespace engine
