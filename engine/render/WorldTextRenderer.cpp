/*
 * Hands the text to the draw list at the object's current position, unless it is empty or fully
 * transparent.
 */
#include "render/WorldTextRenderer.h"

#include "core/Transform.h"
#include "render/DrawList.h"

namespace engine {

void WorldTextRenderer::Collect(DrawList& list, const Camera&) {
    if (text.empty() || color.a <= 0.0f) return;
    list.AddWorldText(transform().position(), text, size, color, pivot);
}

} // namespace engine
