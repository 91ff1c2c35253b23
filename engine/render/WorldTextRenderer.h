#pragma once
// Text floating in the world at its object's position, facing the camera and drawn over the scene
// (damage numbers, labels).
#include <string>
#include <string_view>

#include "math/Types.h"
#include "render/RenderComponent.h"

namespace engine {

class WorldTextRenderer : public RenderComponent {
public:
    std::string_view TypeName() const override { return "WorldTextRenderer"; }

    std::string text;
    float size = 0.5f;          // units, height of a line
    Color color;
    Vec2 pivot{0.5f, 0.5f};     // where the object sits on the text block, (0, 0) bottom left

    void Collect(DrawList& list, const Camera& camera) override;
};

} // namespace engine
