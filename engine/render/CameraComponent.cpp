/*
 * Connects a scene object to the render system: enabling registers the camera, and disabling or
 * destroying it unregisters it. Each mapping works on a Camera value built afresh from the
 * transform, so it follows the object's movement. The code here only reads system_; RenderSystem,
 * a friend, has access to set it.
 */
#include "render/CameraComponent.h"

#include "core/GameObject.h"
#include "core/Runtime.h"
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

Camera CameraComponent::ToCamera() const {
    return ToCamera(system_ ? system_->viewportSize() : Vec2(1280.0f, 720.0f));
}

CameraComponent* CameraComponent::main() {
    // Either lookup may come back null, and the result is then null too.
    const Runtime* runtime = Runtime::Current();
    const RenderSystem* system = runtime ? RenderSystem::For(*runtime) : nullptr;
    return system ? system->mainCamera() : nullptr;
}

void CameraComponent::OnEnable() {
    // Without a render system the camera is simply not registered.
    if (RenderSystem* system = RenderSystem::For(gameObject().runtime())) system->RegisterCamera(*this);
}

void CameraComponent::OnDisable() {
    if (system_) system_->UnregisterCamera(*this);
}

} // namespace engine
