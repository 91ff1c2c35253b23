#pragma once
// Ids of objects a renderer owns on behalf of its callers. Zero is none; an id that was destroyed
// (or came from another renderer) draws nothing.
#include <cstdint>

namespace engine {

using StaticBatchId = uint32_t;
using TextureId = uint32_t;

inline constexpr TextureId kNoTexture = 0;
// The renderer's glyph atlas (one channel, used as alpha), for UI quads that draw glyphs themselves.
inline constexpr TextureId kFontAtlasTexture = 1;

} // namespace engine
