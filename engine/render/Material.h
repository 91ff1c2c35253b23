#pragma once
// The materials a mesh can be drawn with. Each is a shader of its own; those that read global shader
// values (see ShaderGlobals) name them here. The surface materials (Ground to Terrain) carry a
// texture made at load by their generator (SurfaceTextures), mapped in world units on each face's
// main plane and tinting the instance's colour, so content names a material and never pixels.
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
    // Surfaces, lit like Standard: flagstones with moss, rock courses, wooden planks, metal panels,
    // leaves, bark.
    Ground,
    Rock,
    Wood,
    Metal,
    Foliage,
    Bark,
    // What lies beyond a room: broad ground texture that darkens into fog with the distance from
    // its object's origin (place it under the camera's target).
    Terrain,
    // A soft dark disc on the ground under a character or pickup; the mesh is a Quad laid flat.
    BlobShadow,
};
inline constexpr int kMaterialCount = 11;

// Names as content writes them: "Standard", "AimVisual", "ScrollingBackground", "Ground", ...
std::string_view MaterialName(MaterialId id);
std::optional<MaterialId> MaterialByName(std::string_view name);

// Materials drawn in the blended pass whatever the instance's alpha.
bool MaterialAlwaysBlends(MaterialId id);

// The layer of the surface texture array a material samples, or -1 for none.
int SurfaceLayer(MaterialId id);
// World units one repeat of a material's texture covers.
float SurfaceWorldSize(MaterialId id);

} // namespace engine
