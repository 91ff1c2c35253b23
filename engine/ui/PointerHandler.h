#pragma once
// A component that reacts to pointers on the graphics of its object or its children (the nearest
// handler above the graphic hit gets the events). A press goes to the handler under the pointer;
// the release goes to that same handler, and it is a click only if the pointer is released over it.
#include <cstdint>

#include "core/Component.h"
#include "math/Types.h"

namespace engine {

struct PointerEvent {
    int32_t pointerId = 0;  // the finger id
    Vec2 position{0.0f};    // screen pixels
};

class PointerHandler : public Component {
public:
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    // Whether it takes pointers now (a disabled button still blocks but does not act).
    virtual bool Interactable() const { return true; }
};

} // namespace engine
