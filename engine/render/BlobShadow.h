#pragma once
// A soft round shadow on the ground under its object: a dark disc laid flat at groundHeight, below
// the object wherever it moves, smaller and fainter the higher the object flies.
#include "core/Component.h"
#include "math/Types.h"
#include "render/RenderComponent.h"

namespace engine {

class BlobShadow : public RenderComponent {
public:
    float radius = 0.6f;        // world units, on the ground
    float opacity = 0.45f;      // [0, 1] under an object standing on the ground
    float groundHeight = 0.0f;  // world y of the floor it falls on
    float fadeHeight = 10.0f;   // world units above the ground at which it has shrunk to half

    // Adds one to `object` unless it has one; returns the object's shadow.
    static BlobShadow& Ensure(GameObject& object, float radius);

    void Collect(DrawList& list, const Camera& camera) override;
    std::string_view TypeName() const override { return "BlobShadow"; }
};

} // namespace engine
