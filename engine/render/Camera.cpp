/*
 * Maps points between world and screen. The forward path uses the view and projection matrices;
 * the way back does not invert them but rebuilds a direction from the field of view and aspect, so
 * a change to one path must be matched in the other. The screen methods convert between pixels and
 * 0..1 viewport coordinates and leave the rest to the viewport methods. Their z is depth along the
 * forward axis, not length along the ray.
 */
#include "render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Camera-space direction through a viewport point at unit distance along the view.
Vec3 ViewDirection(const Camera& camera, Vec2 viewport) {
    const float tanHalf = std::tan(camera.fieldOfView * 0.5f * kDegToRad);
    const Vec2 ndc = viewport * 2.0f - 1.0f;
    // z is exactly 1, so scaling the result by a distance gives a point at that depth. At 60
    // degrees and 16:9, the corner (1, 1) gives about (1.026, 0.577, 1).
    return Vec3(ndc.x * tanHalf * camera.Aspect(), ndc.y * tanHalf, 1.0f);
}
} // namespace

Camera Camera::LookingDownAt(Vec3 target, float pitchDegrees, float distance, float yawDegrees) {
    Camera camera;
    // Pitch is applied first, then yaw about the world's vertical; the other order would tilt the
    // horizon.
    camera.rotation = glm::angleAxis(yawDegrees * kDegToRad, Vec3(0, 1, 0)) *
                      glm::angleAxis(pitchDegrees * kDegToRad, Vec3(1, 0, 0));
    // With pitch 90 and yaw 0 the forward axis is (0, -1, 0), so a distance of 10 puts the camera
    // 10 units above the target.
    camera.position = target - camera.Forward() * distance;
    return camera;
}

float Camera::Aspect() const { return viewportSize.y > 0.0f ? viewportSize.x / viewportSize.y : 1.0f; }
Vec3 Camera::Forward() const { return rotation * Vec3(0, 0, 1); }
Vec3 Camera::Right() const { return rotation * Vec3(1, 0, 0); }
Vec3 Camera::Up() const { return rotation * Vec3(0, 1, 0); }

// The conjugate equals the inverse only for a unit quaternion, hence the normalize. The
// translation acts first, then the rotation.
Mat4 Camera::ViewMatrix() const {
    // The inverse of the camera's rigid transform; local axes stay x right, y up, z forward.
    return glm::mat4_cast(glm::conjugate(glm::normalize(rotation))) * glm::translate(Mat4(1.0f), -position);
}

Mat4 Camera::ProjectionMatrix() const {
    return glm::perspectiveLH_NO(fieldOfView * kDegToRad, Aspect(), nearClip, farClip);
}

Mat4 Camera::ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Vec4 clip = ViewProjectionMatrix() * Vec4(world, 1.0f);
    // clip.w is the camera-space z, i.e. the distance along the view.
    const float w = clip.w != 0.0f ? clip.w : 1e-20f;
    return Vec3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, clip.w);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec3 v = WorldToViewportPoint(world);
    return Vec3(v.x * viewportSize.x, v.y * viewportSize.y, v.z);
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    return position + rotation * (ViewDirection(*this, Vec2(viewport)) * viewport.z);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    // Needs a viewport of non-zero width and height.
    return ViewportToWorldPoint(Vec3(screen.x / viewportSize.x, screen.y / viewportSize.y, screen.z));
}

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
    const Vec3 dir = rotation * ViewDirection(*this, viewport);
    // `dir` has a forward component of 1, so dir * nearClip lands on the near plane for any
    // viewport point. Normalising it first would leave off-centre origins short of the plane.
    return Ray{position + dir * nearClip, glm::normalize(dir)};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    return ViewportPointToRay(Vec2(screen.x / viewportSize.x, screen.y / viewportSize.y));
}

} // namespace engine
