#pragma once
// Picks one of a room's layout variants by weight and shows it alone. The room's layout refresh
// calls Swap right after seeding the shared generator with the room's layout seed.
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
    struct Choice {
        float weight = 1; // >= 0; all 0 picks the first choice
        engine::Handle<engine::GameObject> parent;
        static void Describe(engine::TypeBuilder<Choice>& t) {
            t.Field("weight", &Choice::weight);
            t.Field("parent", &Choice::parent);
        }
    };

    static void Describe(engine::TypeBuilder<LayoutSwap>& t) { t.Field("choices", &LayoutSwap::choices); }
    std::string_view TypeName() const override { return "LayoutSwap"; }

    std::vector<Choice> choices;

    void Swap();
};
