#pragma once
// Combining a room's static geometry on request: the mesh renderers under a root object (enabled,
// in active objects) are merged into one batch per material by the render system of the root's
// runtime, drawn from then on without following their transforms. The batch goes with the root.
#include "render/RenderIds.h"

namespace engine {

class GameObject;

class StaticBatching {
public:
    // The batch id; 0 when there was nothing left to merge or the runtime has no render system.
    static StaticBatchId Combine(GameObject& root);
};

} // namespace engine
