#pragma once
// A label that panels shown over it would half cover (the world map's title under the run-code
// panel or a question, the level's reload button under the perk cards on a 4:3 screen): its graphic
// steps aside while any of `panels` is showing, a question (ModalPrompt) is up or, with
// `underPerkChoice`, the perk choice is open, and comes back when they go.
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
    static void Describe(engine::TypeBuilder<HiddenUnderPanels>& t) {
        t.Field("panels", &HiddenUnderPanels::panels);
        t.Field("underPerkChoice", &HiddenUnderPanels::underPerkChoice);
    }
    std::string_view TypeName() const override { return "HiddenUnderPanels"; }

    std::vector<engine::Handle<engine::GameObject>> panels;
    bool underPerkChoice = false;

    // Whether a panel or a question covers the label now.
    bool Covered() const;

protected:
    void OnFrame() override;
};
