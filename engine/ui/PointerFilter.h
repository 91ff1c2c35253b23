#pragma once
// A component that decides, for the graphic on its object, whether a pointer is on it.
#include "core/Component.h"
#include "math/Types.h"
#include "ui/UiRect.h"

namespace engine {

class PointerFilter : public Component {
public:
    // `point` and `rect` in canvas units.
    virtual bool AcceptsPointer(Vec2 point, const UiRect& rect) const = 0;
};

} // namespace engine
