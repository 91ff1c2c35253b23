/*
 * Packs a renderer's fields and its object's current world matrix into a MeshInstance, and adds
 * that to the frame's draw list.
 */
#include "render/MeshRenderer.h"

#include "core/Transform.h"

namespace engine {

MeshInstance MeshRenderer::Instance() const {
    MeshInstance m;
    m.world = transform().localToWorldMatrix();
    m.color = color;
    m.mesh = mesh;
    m.material = material;
    m.unlit = unlit;
    m.flash = flash;
    return m;
}

void MeshRenderer::Collect(DrawList& list, const Camera&) {
    // A batched mesh is already drawn by its static batch, so adding it here would draw it twice.
    if (batched_ || color.a <= 0.0f) return;
    list.AddMesh(Instance());
}

} // namespace engine
