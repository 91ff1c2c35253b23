#include "render/Material.h"

#include <array>

namespace engine {
namespace {
constexpr std::array<std::string_view, kMaterialCount> kNames{"Standard", "AimVisual", "ScrollingBackground"};
}

std::string_view MaterialName(MaterialId id) {
    const auto index = static_cast<size_t>(id);
    return index < kNames.size() ? kNames[index] : std::string_view("Unknown");
}

std::optional<MaterialId> MaterialByName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<MaterialId>(i);
    }
    return std::nullopt;
}

bool MaterialAlwaysBlends(MaterialId id) { return id == MaterialId::AimVisual; }

} // namespace engine
