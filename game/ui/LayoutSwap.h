#pragma once
// Picks one of a room's layout variants by weight and shows it alone. The room's layout refresh
// calls Swap right after seeding the shared generator with the room's layout seed.
//
// Choices are two parallel lists (weights[i] goes with parents[i]): content records cannot hold
// object references.
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"

namespace engine {
class GameObject;
}

class LayoutSwap : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<LayoutSwap>& t) {
        t.Field("weights", &LayoutSwap::weights);
        t.Field("parents", &LayoutSwap::parents);
    }
    std::string_view TypeName() const override { return "LayoutSwap"; }

    std::vector<float> weights; // >= 0; all 0 picks the first parent
    std::vector<engine::Handle<engine::GameObject>> parents;

    void Swap();
};
