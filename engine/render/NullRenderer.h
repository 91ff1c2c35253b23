#pragma once
// The renderer of headless runs: draws nothing, counts what it was given, and hands out ids so that
// callers behave as with a real backend.
#include <vector>

#include "render/Renderer.h"

namespace engine {

class NullRenderer final : public Renderer {
public:
    void Render(const DrawList& list, const Camera& camera) override;
    const RenderStats& Stats() const override { return stats_; }
    bool ReadPixels(RgbaImage&) override { return false; }

    StaticBatchId CreateStaticBatch(std::span<const MeshInstance> instances) override;
    void DestroyStaticBatch(StaticBatchId) override {}
    TextureId CreateTexture(int width, int height, std::span<const uint8_t> rgba) override;
    void DestroyTexture(TextureId) override {}
    const FontAtlas* Font() const override { return nullptr; }

    uint32_t LastUiElements() const { return lastUiElements_; }
    uint32_t LastParticles() const { return lastParticles_; }

private:
    RenderStats stats_;
    uint32_t nextId_ = kFontAtlasTexture + 1;
    uint32_t lastUiElements_ = 0;
    uint32_t lastParticles_ = 0;
};

} // namespace engine
