#pragma once
// Hands the interface to the renderer: each frame it lays the canvases out, builds the interface
// draw list and copies it into the frame's draw list as screen quads and text (screen canvases) or
// world panels (world canvases), after the scene's components. Screen canvases are laid out in the
// interface's screen (Input's screen size, the space touches arrive in) and scaled to the viewport,
// so a window whose drawable size differs from its size in points still lines up with the pointer.
#include <cstdint>

#include "render/DrawContributor.h"
#include "render/RenderIds.h"

namespace engine {

class RenderSystem;
class UiSystem;

class UiRenderBridge final : public DrawContributor {
public:
    // Adds itself to `render` and takes over building the interface draw list from `ui`.
    UiRenderBridge(UiSystem& ui, RenderSystem& render);
    ~UiRenderBridge() override;
    UiRenderBridge(const UiRenderBridge&) = delete;
    UiRenderBridge& operator=(const UiRenderBridge&) = delete;

    void Contribute(DrawList& list, const Camera& camera) override;

private:
    // The interface atlas as a texture of the renderer, uploaded again when the atlas changes.
    TextureId AtlasTexture();

    UiSystem& ui_;
    RenderSystem& render_;
    TextureId atlasTexture_ = kNoTexture;
    uint32_t atlasRevision_ = 0;
};

} // namespace engine
