#pragma once
// The names of the 32 object layers. Content names them (Settings/Layers.json); physics masks and
// templates look them up by name. Unnamed layers have an empty name.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerNames {
public:
    static constexpr int kCount = 32;

    // Index of the layer with this name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // Name of a layer ("" when unnamed or out of range).
    static const std::string& LayerToName(int layer);
    // Mask with a bit for each named layer; names that match no layer add nothing.
    static uint32_t GetMask(std::initializer_list<std::string_view> names);

    // Replaces the whole table. Index 0 is always "Default" when left unnamed.
    static void Set(const std::array<std::string, kCount>& names);
    static const std::array<std::string, kCount>& All();
    // The table a fresh process starts with, before content names the layers.
    static std::array<std::string, kCount> Defaults();
};

} // namespace engine
