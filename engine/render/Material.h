#pragma once
// The materials a mesh can be drawn with. Each is a shader of its own; those that read global shader
// values (see ShaderGlobals) name them here.
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class MaterialId : uint8_t {
    // Flat colour lit by the directional and ambient light (or unlit with MeshFlags::Unlit).
    Standard,
    // The aiming line and cone: unlit, its alpha scaled by "_GlobalAimVisualAlpha" ([0, 1]) and its
    // colour lifted towards white by "_GlobalAimVisualAutoAim" ([0, 1], 1 while auto-aim holds a target).
    AimVisual,
    // The room backdrop: unlit colour with a tiled pattern in world x/z, shifted by the x and y of
    // "_ParallaxPosition" (pattern tiles; one tile is 4 world units).
    ScrollingBackground,
};
inline constexpr int kMaterialCount = 3;

// Names as content writes them: "Standard", "AimVisual", "ScrollingBackground".
std::string_view MaterialName(MaterialId id);
std::optional<MaterialId> MaterialByName(std::string_view name);

// Materials drawn in the blended pass whatever the instance's alpha.
bool MaterialAlwaysBlends(MaterialId id);

} // namespace engine
