#pragma once
// A scene's light, ambient and clear colour: applied to the render system's environment when the
// component is enabled, so each world brings its own palette (the clear colour is also the colour
// far terrain fades into).
#include "math/Types.h"
#include "render/DrawList.h"
#include "core/Component.h"

namespace engine {

class RenderSettings : public Component {
public:
    Vec3 lightDirection{0.3f, -1.0f, 0.5f}; // the way the light travels
    Color lightColor;
    float lightIntensity = 1.0f; // [0, 8]
    Color ambient{0.35f, 0.35f, 0.4f, 1.0f};
    Color clearColor{0.05f, 0.05f, 0.07f, 1.0f};

    std::string_view TypeName() const override { return "RenderSettings"; }

protected:
    void OnEnable() override;
};

} // namespace engine
