/*
 * Lists perk names in a bound text, ending each with a newline; without a text UpdateState does
 * nothing, and the component destroys itself when it starts.
 */
#include "progression/PerkDebug.h"

#include "core/Runtime.h"
#include "ui/Text.h"

void PerkDebug::Describe(engine::TypeBuilder<PerkDebug>& t) { t.Field("text", &PerkDebug::text); }

std::string PerkDebug::Format(const std::vector<E_PERK>& perks) {
    std::string out;
    for (E_PERK p : perks) {
        out += PerkName(p);
        out += '\n';
    }
    return out;
}

void PerkDebug::UpdateState(const std::vector<E_PERK>& perks) {
    if (engine::Text* t = text.Get()) t->SetText(Format(perks));
}

void PerkDebug::OnStart() { engine::Runtime::Destroy(this); }
