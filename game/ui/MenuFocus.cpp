/*
 * Moves one focus over the usable buttons and playable level nodes of whatever takes input, and
 * presses the focused one on confirm. Update first settles the scope, then drops a focus that can
 * no longer be used, then handles a step or, without one, a confirm. The `focused` flags on the
 * targets change together with button_ and node_, through Clear and FocusOn.
 */
#include "ui/MenuFocus.h"

#include "core/GameObject.h"
#include "progression/LevelNode.h"
#include "ui/Button.h"
#include "ui/Menu.h"
#include "ui/MenuNavigation.h"
#include "ui/MenuWorldMap.h"
#include "ui/ModalPrompt.h"

namespace {
bool Usable(const engine::Button* b) { return b && b->interactable && b->isActiveAndEnabled(); }
} // namespace

void MenuFocus::Clear() {
    if (engine::Button* b = button_.Get()) b->focused = false;
    if (LevelNode* n = node_.Get()) n->focused = false;
    button_ = {};
    node_ = {};
}

void MenuFocus::FocusOn(const Item& item) {
    Clear();
    button_ = item.button;
    node_ = item.node;
    if (engine::Button* b = button_.Get()) b->focused = true;
    if (LevelNode* n = node_.Get()) n->focused = true;
}

// Nodes come first, then buttons. The list is rebuilt for each step, so controls hidden or
// switched off since the last one are left out.
void MenuFocus::Gather(engine::GameObject& scope, Menu* menu) {
    items_.clear();
    if (auto* map = dynamic_cast<MenuWorldMap*>(menu))
        for (const auto& n : map->levelNodes)
            if (LevelNode* node = n.Get(); node && node->IsPlayable()) items_.push_back({{}, n});
    found_.clear();
    scope.GetComponentsInChildren<engine::Button>(found_);
    for (engine::Button* b : found_)
        if (Usable(b)) items_.push_back({engine::Handle<engine::Button>(b), {}});
}

void MenuFocus::Update(Menu* menu) {
    ModalPrompt* question = ModalPrompt::Top();
    if (!question && !(menu && menu->isOpen)) menu = nullptr;
    engine::GameObject* scope = question ? &question->gameObject() : menu ? &menu->gameObject() : nullptr;
    if (scope != scope_.Get() || (!question && menu != menu_.Get())) {
        Clear();
        scope_ = engine::Handle<engine::GameObject>(scope);
        // Stays null while a question is up, so Gather adds no map nodes to the question's
        // buttons.
        menu_ = engine::Handle<Menu>(question ? nullptr : menu);
    }
    if (!scope) return;
    // A control that went away (hidden, switched off) takes the focus with it.
    if (button_ && !Usable(button_.Get())) Clear();
    if (node_ && !node_->IsPlayable()) Clear();

    if (const int step = MenuNavigation::Step(); step != 0) {
        Gather(*scope, menu_.Get());
        if (items_.empty()) return;
        int at = -1;
        for (size_t i = 0; i < items_.size(); ++i)
            if ((button_ && items_[i].button.Get() == button_.Get()) || (node_ && items_[i].node.Get() == node_.Get()))
                at = static_cast<int>(i);
        const int n = static_cast<int>(items_.size());
        // Without a focus, forward starts at the first item and back at the last. Otherwise it
        // wraps: with n = 5, at = 0 and step = -1, (-1 % 5 + 5) % 5 gives 4.
        at = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
        FocusOn(items_[static_cast<size_t>(at)]);
        return;
    }
    if (!MenuNavigation::Confirm()) return;
    if (engine::Button* b = button_.Get()) {
        b->Click(); // may open another menu: the next frame starts afresh there
    } else if (LevelNode* node = node_.Get()) {
        // Let go first, so the node is not touched here once PlayLevel has run.
        Clear();
        node->PlayLevel();
    }
}
