/*
 * Recomputes each frame whether something covers the label and switches its graphic to match.
 */
#include "ui/HiddenUnderPanels.h"

#include "core/GameObject.h"
#include "progression/PerkSelectionUI.h"
#include "ui/Graphic.h"
#include "ui/ModalPrompt.h"

bool HiddenUnderPanels::Covered() const {
    if (ModalPrompt::Top()) return true;
    if (underPerkChoice)
        if (const PerkSelectionUI* perks = PerkSelectionUI::Instance(); perks && perks->IsShown()) return true;
    for (const auto& p : panels)
        if (const engine::GameObject* panel = p.Get(); panel && panel->activeInHierarchy()) return true;
    return false;
}

void HiddenUnderPanels::OnFrame() {
    const bool show = !Covered();
    // SetEnabled runs only when the state differs. Only the graphic is switched, so this object
    // stays active to notice when the panels go.
    if (engine::Graphic* g = gameObject().GetComponent<engine::Graphic>(); g && g->enabled() != show) g->SetEnabled(show);
}
