/*
 * Copies the game camera's place and its axes into shared static fields once per frame, falling
 * back to this object's own transform when it has no camera component.
 */
#include "player/GameCamera.h"

#include "core/GameObject.h"
#include "core/Transform.h"
#include "render/CameraComponent.h"

engine::CameraComponent* GameCamera::camera() {
    if (!camera_) camera_ = engine::Handle<engine::CameraComponent>(gameObject().GetComponent<engine::CameraComponent>());
    return camera_.Get();
}

void GameCamera::Publish() {
    engine::CameraComponent* cam = camera();
    const engine::Transform& t = cam ? cam->transform() : transform();
    const engine::Quat rotation = t.rotation();
    if (rotation != lastRotation) {
        const engine::Vec3 f = t.forward();
        forward = engine::Vec3(f.x, 0.0f, f.z); // kept unnormalised on purpose
        back = -forward;
        right = engine::Vec3(-forward.z, 0.0f, forward.x);
        left = -right;
        lastRotation = rotation;
    }
    // Copied outside the test because a camera can move without turning.
    position = t.position();
    up = t.up();
}
