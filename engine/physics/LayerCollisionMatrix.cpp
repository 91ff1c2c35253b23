/*
 * Stores one bit mask per layer and records each pair in both layers' rows, so either order of
 * arguments gives the same answer.
 */
#include "LayerCollisionMatrix.h"

#include <cstddef>

namespace engine {

LayerCollisionMatrix::LayerCollisionMatrix() { rows_.fill(kAllLayers); }

void LayerCollisionMatrix::SetCollides(int layerA, int layerB, bool collides) {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return;
    if (collides) {
        // For layers 2 and 5 this sets bit 5 in row 2, then bit 2 in row 5.
        rows_[size_t(layerA)] |= LayerBit(layerB);
        rows_[size_t(layerB)] |= LayerBit(layerA);
    } else {
        rows_[size_t(layerA)] &= ~LayerBit(layerB);
        rows_[size_t(layerB)] &= ~LayerBit(layerA);
    }
}

bool LayerCollisionMatrix::Collides(int layerA, int layerB) const {
    return (MaskFor(layerA) & LayerBit(layerB)) != 0;
}

LayerMask LayerCollisionMatrix::MaskFor(int layer) const {
    if (layer < 0 || layer >= kLayerCount) return 0;
    return rows_[size_t(layer)];
}

} // namespace engine
