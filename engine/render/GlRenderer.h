#pragma once
// The OpenGL 3.3 core backend. It draws every frame into a framebuffer object of the camera's
// viewport size, so the same path serves a window (PresentToScreen blits the frame to it) and
// offscreen capture (ReadPixels reads it back).
//
// The context must be current on the calling thread for the renderer's whole life, including its
// destruction; the window or OffscreenContext that owns the context outlives the renderer.
#include <memory>
#include <string>

#include "render/FontAtlas.h"
#include "render/Renderer.h"

namespace engine {

struct GlRendererOptions {
    std::string fontPath = FontAtlas::kDefaultPath; // TrueType font for world and screen text
    // Waits for the frame to finish in Render, so RenderStats::renderMs holds the whole cost of the
    // frame (the software rasteriser works on threads of its own). For statistics and benchmarks.
    bool finishEachFrame = false;
};

class GlRenderer final : public Renderer {
public:
    // Null (after logging why) when the current context cannot run the shaders.
    static std::unique_ptr<GlRenderer> Create(const GlRendererOptions& options = {});
    ~GlRenderer() override;

    void Render(const DrawList& list, const Camera& camera) override;
    const RenderStats& Stats() const override;
    bool ReadPixels(RgbaImage& out) override;

    StaticBatchId CreateStaticBatch(std::span<const MeshInstance> instances) override;
    void DestroyStaticBatch(StaticBatchId batch) override;
    TextureId CreateTexture(int width, int height, std::span<const uint8_t> rgba) override;
    void DestroyTexture(TextureId texture) override;
    const FontAtlas* Font() const override;

    // Copies the last frame to the context's default framebuffer (the window), scaled to its size in
    // pixels. The caller swaps buffers.
    void PresentToScreen(int width, int height);

    struct Impl;

private:
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
