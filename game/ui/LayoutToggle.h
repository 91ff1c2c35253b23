#pragma once
// Shows an optional piece of a room's layout with a probability, drawn from the shared generator
// right after the room's layout seed was set.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"

namespace engine {
class GameObject;
}

class LayoutToggle : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<LayoutToggle>& t) {
        t.Field("probability", &LayoutToggle::probability);
        t.Field("parent", &LayoutToggle::parent);
    }
    std::string_view TypeName() const override { return "LayoutToggle"; }

    float probability = 0.5f; // [0, 1]
    engine::Handle<engine::GameObject> parent;

    void Toggle();
};
