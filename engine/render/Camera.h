#pragma once
// A perspective camera as a plain value: where it is, where it looks and how much it sees. The
// renderer draws with exactly these matrices, so the screen mappings below agree pixel for pixel with
// what ends up in the image.
//
// Conventions: the camera looks along its local +z with local +y up and local +x to the right of the
// screen (a left-handed view space). Screen points are pixels with (0, 0) at the bottom-left corner
// of the viewport; their z is the distance in front of the camera along its forward axis.
#include "math/Types.h"

namespace engine {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f}; // unit length
};

struct Camera {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;   // vertical, degrees, (0, 180)
    float nearClip = 0.3f;       // units, > 0
    float farClip = 1000.0f;     // units, > nearClip
    Vec2 viewportSize{1280.0f, 720.0f}; // pixels

    // A camera at `distance` units from `target`, pitched down by `pitchDegrees` and turned about the
    // vertical by `yawDegrees`, looking at the target.
    static Camera LookingDownAt(Vec3 target, float pitchDegrees, float distance, float yawDegrees = 0.0f);

    float Aspect() const;
    Vec3 Forward() const;
    Vec3 Right() const;
    Vec3 Up() const;

    // World to camera space (x right, y up, z forward).
    Mat4 ViewMatrix() const;
    // Camera space to clip space; depth maps nearClip..farClip to -1..1.
    Mat4 ProjectionMatrix() const;
    Mat4 ViewProjectionMatrix() const;

    // World point to screen pixels; z is the distance along the view (negative behind the camera,
    // where x and y mean nothing).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // Screen pixels and a distance along the view (z) back to the world.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // The ray from the near plane through a screen point (pixels).
    Ray ScreenPointToRay(Vec2 screen) const;

    // The same in viewport coordinates: (0, 0) bottom left to (1, 1) top right.
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Ray ViewportPointToRay(Vec2 viewport) const;
};

} // namespace engine
