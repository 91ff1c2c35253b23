#pragma once
// A label that panels shown over it would half cover (the world map's title under the run-code
// panel or a question): its graphic steps aside while any of `panels` is showing or a question
// (ModalPrompt) is up, and come back when they go.
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"

namespace engine {
class GameObject;
}

class HiddenUnderPanels : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<HiddenUnderPanels>& t) { t.Field("panels", &HiddenUnderPanels::panels); }
    std::string_view TypeName() const override { return "HiddenUnderPanels"; }

    std::vector<engine::Handle<engine::GameObject>> panels;

    // Whether a panel or a question covers the label now.
    bool Covered() const;

protected:
    void OnFrame() override;
};
