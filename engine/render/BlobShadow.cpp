/*
 * Adds one flat, unlit quad to the draw list, placed from the object's current position on each
 * call. The floor is the fixed groundHeight, not a surface searched for in the scene. One factor,
 * k, falls with height and drives both size and opacity.
 */
#include "render/BlobShadow.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "render/DrawList.h"

namespace engine {

BlobShadow& BlobShadow::Ensure(GameObject& object, float radius) {
    // An existing shadow keeps its own radius; the argument is used only for a new one.
    if (BlobShadow* s = object.GetComponent<BlobShadow>()) return *s;
    BlobShadow* s = object.AddComponent<BlobShadow>();
    s->radius = radius;
    return *s;
}

void BlobShadow::Collect(DrawList& list, const Camera&) {
    const Vec3 p = transform().position();
    const float above = std::max(0.0f, p.y - groundHeight);
    // At height 10 with the default fields, k = 0.5, the size is 1.2 * 0.75 = 0.9 and the opacity
    // 0.225. A fadeHeight of 0 or less turns the effect off.
    const float k = fadeHeight > 0.0f ? 1.0f / (1.0f + above / fadeHeight) : 1.0f;
    const float size = 2.0f * radius * (0.5f + 0.5f * k);
    if (size <= 0.0f || opacity <= 0.0f) return;
    // The quad faces -z; a quarter turn about x lays it face up.
    Mat4 world = glm::translate(Mat4(1.0f), Vec3(p.x, groundHeight + 0.03f, p.z));
    world = glm::rotate(world, glm::radians(90.0f), Vec3(1, 0, 0));
    world = glm::scale(world, Vec3(size, size, 1.0f));
    MeshInstance& m = list.AddMesh(PrimitiveMesh::Quad, world, Color{0.0f, 0.02f, 0.0f, opacity * k}, MaterialId::BlobShadow);
    m.unlit = true;
}

} // namespace engine
