/*
 * Lookup tables and rules keyed by MaterialId: names both ways, blending, texture layer and
 * texture scale. They lean on the order of the enum, so a new material must be fitted in here as
 * well.
 */
#include "render/Material.h"

#include <array>

namespace engine {
namespace {
// Indexed by the enum's value, so the order must match MaterialId exactly.
constexpr std::array<std::string_view, kMaterialCount> kNames{
    "Standard", "AimVisual", "ScrollingBackground", "Ground", "Rock",   "Wood",
    "Metal",    "Foliage",   "Bark",                "Terrain", "BlobShadow"};
}

std::string_view MaterialName(MaterialId id) {
    const auto index = static_cast<size_t>(id);
    return index < kNames.size() ? kNames[index] : std::string_view("Unknown");
}

// The match is exact, including case; an unknown name gives nullopt and leaves the fallback to the
// caller.
std::optional<MaterialId> MaterialByName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<MaterialId>(i);
    }
    return std::nullopt;
}

// Both shaders lower alpha themselves, so an instance alpha of 1 does not mean opaque.
bool MaterialAlwaysBlends(MaterialId id) { return id == MaterialId::AimVisual || id == MaterialId::BlobShadow; }

int SurfaceLayer(MaterialId id) {
    // Ground is layer 0 and Terrain layer 6, which holds while the surface materials stay
    // contiguous in the enum.
    const int i = static_cast<int>(id) - static_cast<int>(MaterialId::Ground);
    return id >= MaterialId::Ground && id <= MaterialId::Terrain ? i : -1;
}

float SurfaceWorldSize(MaterialId id) {
    switch (id) {
    case MaterialId::Ground: return 4.0f;
    case MaterialId::Rock: return 3.0f;
    case MaterialId::Wood: return 1.2f;
    case MaterialId::Metal: return 2.0f;
    case MaterialId::Foliage: return 1.5f;
    case MaterialId::Bark: return 1.0f;
    case MaterialId::Terrain: return 10.0f;
    default: break;
    }
    // Materials without a surface texture get 1, which is harmless as a divisor.
    return 1.0f;
}

} // namespace engine
