#pragma once
// Marks a panel that asks the player something and waits for the answer (the analytics question,
// the resume question): while one is up it takes the keys and the pad — the menu focus moves over
// its buttons only, and the back key neither backs out of nor quits what lies beneath. The one
// enabled last is on top.
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"

class ModalPrompt : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ModalPrompt>&) {}
    std::string_view TypeName() const override { return "ModalPrompt"; }
    bool RunsWhilePaused() const override { return true; }

    // The prompt on top, or nullptr when none is up.
    static ModalPrompt* Top();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static std::vector<engine::Handle<ModalPrompt>>& Open();
};
