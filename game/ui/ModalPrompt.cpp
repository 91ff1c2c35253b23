/*
 * Keeps the enabled prompts in one static list with the latest at the back, which Top returns.
 */
#include "ui/ModalPrompt.h"

#include <algorithm>

std::vector<engine::Handle<ModalPrompt>>& ModalPrompt::Open() {
    static std::vector<engine::Handle<ModalPrompt>> open;
    return open;
}

ModalPrompt* ModalPrompt::Top() {
    auto& open = Open();
    // A prompt destroyed with its scene leaves a stale handle behind.
    while (!open.empty() && !open.back()) open.pop_back();
    return open.empty() ? nullptr : open.back().Get();
}

void ModalPrompt::OnEnable() {
    auto& open = Open();
    const engine::Handle<ModalPrompt> self(this);
    // Removing its own earlier entry keeps each prompt in the list once, and enabling it again
    // moves it to the top.
    std::erase_if(open, [&](const engine::Handle<ModalPrompt>& h) { return h == self || !h; });
    open.push_back(self);
}

void ModalPrompt::OnDisable() {
    const engine::Handle<ModalPrompt> self(this);
    std::erase_if(Open(), [&](const engine::Handle<ModalPrompt>& h) { return h == self || !h; });
}
