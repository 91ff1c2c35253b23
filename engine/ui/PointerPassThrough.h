#pragma once
// Lets every pointer through the graphic on its object: it still draws but never blocks input.
#include "ui/PointerFilter.h"

namespace engine {

class PointerPassThrough : public PointerFilter {
public:
    bool AcceptsPointer(Vec2, const UiRect&) const override { return false; }
    std::string_view TypeName() const override { return "PointerPassThrough"; }
};

} // namespace engine
