#include "render/CameraComponent.h"

#include "core/GameObject.h"
#include "render/RenderSystem.h"

namespace engine {

CameraComponent::~CameraComponent() {
    if (system_) system_->UnregisterCamera(*this);
}

Camera CameraComponent::ToCamera(Vec2 viewportSize) const {
    Camera c;
    c.position = transform().position();
    c.rotation = transform().rotation();
    c.fieldOfView = fieldOfView;
    c.nearClip = nearClip;
    c.farClip = farClip;
    c.viewportSize = viewportSize;
    return c;
}

void CameraComponent::OnEnable() {
    if (RenderSystem* system = RenderSystem::For(gameObject().runtime())) system->RegisterCamera(*this);
}

void CameraComponent::OnDisable() {
    if (system_) system_->UnregisterCamera(*this);
}

} // namespace engine
