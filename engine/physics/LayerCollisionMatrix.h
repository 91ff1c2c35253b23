#pragma once
// Which pairs of layers can touch, for trigger events. Symmetric; every pair collides until told
// otherwise. Queries do not consult it: they take their own layer mask.
#include <array>

#include "physics/LayerMask.h"

namespace engine {

class LayerCollisionMatrix {
public:
    LayerCollisionMatrix();

    // Layers outside [0, 31] are ignored.
    void SetCollides(int layerA, int layerB, bool collides);
    bool Collides(int layerA, int layerB) const;
    // Every layer that layer collides with.
    LayerMask MaskFor(int layer) const;

    bool operator==(const LayerCollisionMatrix&) const = default;

private:
    std::array<LayerMask, kLayerCount> rows_;
};

} // namespace engine
