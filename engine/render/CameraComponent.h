#pragma once
// The camera the scene is seen through, placed by its object's world transform (it looks along the
// object's forward, +z, with the object's up). The render system draws through the main camera: the
// one set with RenderSystem::SetMainCamera, else the first enabled one.
#include <string_view>

#include "core/Component.h"
#include "render/Camera.h"

namespace engine {

class RenderSystem;

class CameraComponent : public Component {
public:
    ~CameraComponent() override;
    std::string_view TypeName() const override { return "Camera"; }

    float fieldOfView = 60.0f; // vertical, degrees, (0, 180)
    float nearClip = 0.3f;     // units, > 0
    float farClip = 1000.0f;   // units, > nearClip

    // The camera value for a viewport of `viewportSize` pixels.
    Camera ToCamera(Vec2 viewportSize) const;
    // The camera value for the viewport its render system draws (1280 x 720 without one).
    Camera ToCamera() const;

    // The screen mappings of the picture this camera draws (see Camera): pixels, (0, 0) bottom left.
    Vec3 WorldToScreenPoint(Vec3 world) const { return ToCamera().WorldToScreenPoint(world); }
    Vec3 ScreenToWorldPoint(Vec3 screen) const { return ToCamera().ScreenToWorldPoint(screen); }
    Ray ScreenPointToRay(Vec2 screen) const { return ToCamera().ScreenPointToRay(screen); }
    Vec3 WorldToViewportPoint(Vec3 world) const { return ToCamera().WorldToViewportPoint(world); }
    Ray ViewportPointToRay(Vec2 viewport) const { return ToCamera().ViewportPointToRay(viewport); }

    // The main camera of the current runtime (see RenderSystem::mainCamera); null when none.
    static CameraComponent* main();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
};

} // namespace engine
