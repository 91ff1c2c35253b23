#pragma once
// The focus that keys and the pad move over the controls of the current menu (and, on the world
// map, over its playable level nodes first, in level order). Nothing is focused until a key moves
// the focus, so pointer players never see it; the focused button shows a frame, the focused node
// lights up, and confirming presses it as a tap would. Opening another menu starts afresh. While a
// question is up (ModalPrompt) the focus moves over its buttons instead of the menu's.
#include <vector>

#include "core/GameObject.h"
#include "core/Handle.h"
#include "ui/Button.h"

class LevelNode;
class Menu;

class MenuFocus {
public:
    // Once per frame with the menu that takes input (nullptr: none, which drops the focus unless a
    // question is up).
    void Update(Menu* menu);
    void Clear();

    engine::Button* button() const { return button_.Get(); }
    LevelNode* node() const { return node_.Get(); }

private:
    struct Item {
        engine::Handle<engine::Button> button;
        engine::Handle<LevelNode> node;
    };
    void Gather(engine::GameObject& scope, Menu* menu);
    void FocusOn(const Item& item);

    engine::Handle<engine::GameObject> scope_; // the question's panel or the menu's object
    engine::Handle<Menu> menu_;
    engine::Handle<engine::Button> button_;
    engine::Handle<LevelNode> node_;
    std::vector<Item> items_;
    std::vector<engine::Button*> found_;
};
