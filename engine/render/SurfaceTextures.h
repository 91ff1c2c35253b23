#pragma once
// The surface materials' textures, generated once per process from noise and patterns: one square
// RGB layer per surface material (SurfaceLayer), each tiling seamlessly. A texel is a multiplier of
// the instance's colour stored at half scale (128 is 1), so the palette stays in content and the
// texture adds only detail, light and dark.
#include <cstdint>
#include <vector>

namespace engine {

struct SurfaceTextureSet {
    int size = 0;   // texels per side
    int layers = 0;
    std::vector<uint8_t> rgba; // layers * size * size texels, layer after layer, rows bottom first
};

// Built on first use and kept.
const SurfaceTextureSet& SurfaceTextures();

} // namespace engine
