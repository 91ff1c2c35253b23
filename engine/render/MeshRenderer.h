#pragma once
// Draws one primitive shape with a material colour at its object's world transform. Models are
// composed of several under pivot objects.
#include <string_view>

#include "math/Types.h"
#include "render/DrawList.h"
#include "render/Material.h"
#include "render/PrimitiveMesh.h"
#include "render/RenderComponent.h"

namespace engine {

class MeshRenderer : public RenderComponent {
public:
    std::string_view TypeName() const override { return "MeshRenderer"; }

    PrimitiveMesh mesh = PrimitiveMesh::Box;
    Color color;                            // alpha < 1 draws blended
    MaterialId material = MaterialId::Standard;
    bool unlit = false;                     // emissive: drawn in its colour, no lighting
    float flash = 0.0f;                     // [0, 1]: towards white, for a hit's flash

    // The instance this renderer would add to the frame now.
    MeshInstance Instance() const;
    // True once merged into a static batch (see RenderSystem::BatchStatic).
    bool batched() const { return batched_; }

    void Collect(DrawList& list, const Camera& camera) override;

private:
    friend class RenderSystem;
    bool batched_ = false;
};

} // namespace engine
