/*
 * Draws one choice by weight, then switches the listed parents on or off to match it.
 */
#include "ui/LayoutSwap.h"

#include <span>

#include "core/GameObject.h"
#include "services/Util.h"

void LayoutSwap::Swap() {
    if (choices.empty()) return;
    // Drawn by index so that two choices naming one parent still draw as two.
    static thread_local std::vector<float> weights;
    // Refilled on each call; static storage keeps their capacity between swaps.
    static thread_local std::vector<size_t> indices;
    weights.clear();
    indices.clear();
    for (size_t i = 0; i < choices.size(); ++i) {
        weights.push_back(choices[i].weight);
        indices.push_back(i);
    }
    const size_t chosen = Util::WeightedChoice(std::span<const float>(weights), indices);
    const engine::Handle<engine::GameObject> parent = choices[chosen].parent;
    // Compares parents, not indices, so a parent named twice stays on when either choice is drawn.
    for (const Choice& c : choices)
        if (engine::GameObject* o = c.parent.Get()) o->SetActive(c.parent == parent);
}
