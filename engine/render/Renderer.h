#pragma once
// The rendering server: takes a frame's draw list and a camera and draws them. Two backends stand
// behind it: GlRenderer (OpenGL 3.3 core, in a window or offscreen) and NullRenderer (headless runs
// that only count).
#include <cstdint>
#include <filesystem>
#include <span>

#include "render/Camera.h"
#include "render/DrawList.h"
#include "render/RgbaImage.h"
#include "render/RenderIds.h"
#include "render/Shader.h"

namespace engine {

class FontAtlas;

struct RenderStats {
    uint32_t frames = 0;        // frames rendered since start
    uint32_t drawCalls = 0;     // of the last frame
    uint32_t meshInstances = 0; // of the last frame, static batches not included
    uint32_t triangles = 0;     // of the last frame, meshes and static batches
    float renderMs = 0.0f;      // CPU time of the last Render call, milliseconds
    float finishMs = 0.0f;      // of renderMs, waiting for the rasteriser to finish the frame (0 unless asked)
};

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void Render(const DrawList& list, const Camera& camera) = 0;
    virtual const RenderStats& Stats() const = 0;

    // Copies the last rendered frame into `out` (bottom row first). False when there is none.
    virtual bool ReadPixels(RgbaImage& out) = 0;

    // Merges static meshes into one buffer; draw it by adding the id to a draw list.
    virtual StaticBatchId CreateStaticBatch(std::span<const MeshInstance> instances) = 0;
    virtual void DestroyStaticBatch(StaticBatchId batch) = 0;

    // An RGBA8 texture for UI quads, rows bottom first; rgba holds width * height * 4 bytes.
    virtual TextureId CreateTexture(int width, int height, std::span<const uint8_t> rgba) = 0;
    virtual void DestroyTexture(TextureId texture) = 0;

    // The font text is laid out with; null when text is not drawn.
    virtual const FontAtlas* Font() const = 0;

    // The process-wide global shader values (see Shader).
    ShaderGlobals& Globals() { return Shader::Globals(); }
    const ShaderGlobals& Globals() const { return Shader::Globals(); }

    // ReadPixels of the last frame written to a PNG file (upright). Logs the reason on failure.
    bool WritePng(const std::filesystem::path& path);

private:
    RgbaImage capture_;
};

} // namespace engine
