#pragma once
// Settings for an interface subtree: its opacity, and whether its elements take pointers.
#include "core/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;          // [0, 1], multiplies the colours of everything below
    bool interactable = true;    // false: buttons below still catch pointers but do not act
    bool blocksRaycasts = true;  // false: pointers pass through everything below to what lies under it

    std::string_view TypeName() const override { return "CanvasGroup"; }
};

} // namespace engine
