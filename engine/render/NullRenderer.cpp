/*
 * Stands in for a drawing backend by recording the sizes of the lists it is given.
 */
#include "render/NullRenderer.h"

namespace engine {

void NullRenderer::Render(const DrawList& list, const Camera&) {
    // Frames add up over the run, while the other figures describe the latest frame only.
    ++stats_.frames;
    stats_.drawCalls = 0;
    stats_.meshInstances = static_cast<uint32_t>(list.Meshes().size());
    stats_.triangles = 0;
    stats_.renderMs = 0.0f;
    lastUiElements_ = static_cast<uint32_t>(list.UiElements().size());
    lastParticles_ = static_cast<uint32_t>(list.Particles().size());
}

// Batches and textures share one counter that starts just past kFontAtlasTexture, so no new
// texture takes the font atlas's id.
StaticBatchId NullRenderer::CreateStaticBatch(std::span<const MeshInstance>) { return nextId_++; }

TextureId NullRenderer::CreateTexture(int, int, std::span<const uint8_t>) { return nextId_++; }

} // namespace engine
