/*
 * Backs the camera off until the map's box fits the current screen. Fit runs at the start, and
 * again from OnLateFrame when the screen size differs from fitted_, which it records. It searches
 * along the view direction for the shortest distance that shows the eight corners of the box.
 * Changing the focus or extent fields alone does not move the camera.
 */
#include "progression/WorldMapCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "input/Input.h"
#include "render/CameraComponent.h"

void WorldMapCamera::OnStart() { Fit(engine::Input::screenSize()); }

void WorldMapCamera::OnLateFrame() {
    const engine::Vec2 screen = engine::Input::screenSize();
    if (screen != fitted_) Fit(screen);
}

void WorldMapCamera::Fit(engine::Vec2 screen) {
    fitted_ = screen;
    const engine::CameraComponent* cam = gameObject().GetComponent<engine::CameraComponent>();
    if (!cam || screen.x <= 0 || screen.y <= 0) return;
    const float tanV = std::tan(glm::radians(cam->fieldOfView) * 0.5f) * kMargin;
    const float tanH = std::tan(glm::radians(cam->fieldOfView) * 0.5f) * (screen.x / screen.y) * kMargin;
    const engine::Quat rotation = transform().rotation();
    const engine::Quat inverse = glm::inverse(rotation);
    const engine::Vec3 forward = rotation * engine::Vec3(0, 0, 1);
    const bool upright = screen.y > screen.x && portraitExtent.x > 0 && portraitExtent.y > 0;
    const engine::Vec3 focus = upright ? portraitFocus : this->focus;
    const engine::Vec2 extent = upright ? portraitExtent : this->extent;
    // Every corner of the box, seen from the camera, must lie inside both fields of view; the
    // nearest distance that does it is found by halving.
    const auto fits = [&](float distance) {
        const engine::Vec3 eye = focus - forward * distance;
        for (int corner = 0; corner < 8; ++corner) {
            // The bits of corner pick the side in x (1), the side in z (2) and the top (4): with a
            // 20 by 12 box, corner 5 is focus plus (10, 1.5, -6).
            const engine::Vec3 p = focus + engine::Vec3((corner & 1 ? 0.5f : -0.5f) * extent.x, corner & 4 ? kHeight : 0.0f,
                                                        (corner & 2 ? 0.5f : -0.5f) * extent.y);
            const engine::Vec3 v = inverse * (p - eye);
            if (v.z <= 0.1f || std::fabs(v.x) > v.z * tanH || std::fabs(v.y) > v.z * tanV) return false;
        }
        return true;
    };
    // Backing off raises v.z and leaves v.x and v.y alone, so beyond a distance that fits, larger
    // ones fit too and halving works. hi is the last distance found to fit, or stays 500 when none
    // was.
    float lo = 0.5f, hi = 500.0f;
    for (int i = 0; i < 40; ++i) {
        const float mid = (lo + hi) * 0.5f;
        (fits(mid) ? hi : lo) = mid;
    }
    transform().SetPosition(focus - forward * hi);
}
