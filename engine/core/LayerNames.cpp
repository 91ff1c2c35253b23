/*
 * Keeps one layer table for the process, built from the defaults on first use and replaced whole
 * by Set. Lookups scan it from index 0, so the lowest layer wins when two share a name.
 */
#include "core/LayerNames.h"

namespace engine {
namespace {

std::array<std::string, LayerNames::kCount>& Table() {
    static std::array<std::string, LayerNames::kCount> table = LayerNames::Defaults();
    return table;
}

} // namespace

std::array<std::string, LayerNames::kCount> LayerNames::Defaults() {
    std::array<std::string, kCount> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}

int LayerNames::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match one, index 3 in
    // the default table.
    if (name.empty()) return -1;
    const auto& table = Table();
    for (int i = 0; i < kCount; ++i)
        if (table[i] == name) return i;
    return -1;
}

const std::string& LayerNames::LayerToName(int layer) {
    static const std::string none;
    return layer >= 0 && layer < kCount ? Table()[layer] : none;
}

uint32_t LayerNames::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        // With the defaults, "Water" and "UI" give bits 4 and 5, a mask of 48.
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

void LayerNames::Set(const std::array<std::string, kCount>& names) {
    Table() = names;
    if (Table()[0].empty()) Table()[0] = "Default";
}

const std::array<std::string, LayerNames::kCount>& LayerNames::All() { return Table(); }

} // namespace engine
