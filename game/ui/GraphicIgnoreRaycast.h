#pragma once
// Lets pointers through the graphic on its object: it reports every point as outside itself.
#include <string_view>

#include "content/TypeBuilder.h"
#include "ui/PointerFilter.h"

class GraphicIgnoreRaycast : public engine::PointerFilter {
public:
    static void Describe(engine::TypeBuilder<GraphicIgnoreRaycast>&) {}
    std::string_view TypeName() const override { return "GraphicIgnoreRaycast"; }
    bool AcceptsPointer(engine::Vec2, const engine::UiRect&) const override { return false; }
};
