#pragma once
// A set of collision layers: bit n stands for layer n.
#include <cstdint>

namespace engine {

using LayerMask = uint32_t;

constexpr int kLayerCount = 32;
constexpr LayerMask kAllLayers = ~LayerMask(0);

constexpr LayerMask LayerBit(int layer) {
    return layer >= 0 && layer < kLayerCount ? LayerMask(1) << layer : 0;
}

} // namespace engine
