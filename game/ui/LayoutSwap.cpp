#include "ui/LayoutSwap.h"

#include <span>

#include "core/GameObject.h"
#include "services/Util.h"

void LayoutSwap::Swap() {
    if (parents.empty() || weights.empty()) return;
    const engine::Handle<engine::GameObject> chosen = Util::WeightedChoice(std::span<const float>(weights), parents);
    for (auto& p : parents)
        if (engine::GameObject* o = p.Get()) o->SetActive(p == chosen);
}
