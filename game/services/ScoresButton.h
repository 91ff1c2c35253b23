#pragma once
// Shows or hides the scores list; the touch controls are live exactly while it is hidden.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"

namespace engine {
class GameObject;
}

class ScoresButton : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ScoresButton>& t) {
        t.Field("scoresList", &ScoresButton::scoresList);
        t.Field("inputManager", &ScoresButton::inputManager);
    }
    std::string_view TypeName() const override { return "ScoresButton"; }

    engine::Handle<engine::GameObject> scoresList;
    engine::Handle<engine::GameObject> inputManager; // the touch-input object

    void OnPressed();
};
