/*
 * Ties a component's registration with its runtime's render system to being enabled and alive.
 */
#include "render/RenderComponent.h"

#include "core/GameObject.h"
#include "render/RenderSystem.h"

namespace engine {

RenderComponent::~RenderComponent() {
    if (system_) system_->Unregister(*this);
}

void RenderComponent::OnEnable() {
    // Without a render system the component stays unregistered, yet the hook below still runs.
    if (RenderSystem* system = RenderSystem::For(gameObject().runtime())) system->Register(*this);
    OnRenderEnable();
}

void RenderComponent::OnDisable() {
    if (system_) system_->Unregister(*this);
    OnRenderDisable();
}

} // namespace engine
