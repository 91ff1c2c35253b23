/*
 * Disables the counter text and its backdrop at start; the first room update fills the text,
 * enables both and deactivates the start-room objects.
 */
#include "session/StageNumText.h"

#include <fmt/format.h>

#include "core/GameObject.h"
#include "ui/Image.h"
#include "ui/Text.h"

void StageNumText::OnStart() {
    text = engine::Handle<engine::Text>(gameObject().GetComponent<engine::Text>());
    if (engine::Text* t = text.Get()) t->SetEnabled(false);
    if (engine::Image* b = backdrop.Get()) b->SetEnabled(false);
}

void StageNumText::UpdateRoomNumText(int curRoom, int maxRoom) {
    for (const auto& o : firstRoomOnly)
        if (engine::GameObject* g = o.Get()) g->SetActive(false);
    engine::Text* t = text.Get();
    // The start-room objects are hidden by now, even when there is no text to fill.
    if (!t) return;
    t->SetText(fmt::format("Stage {}/{}", curRoom, maxRoom));
    t->SetEnabled(true);
    if (engine::Image* b = backdrop.Get()) b->SetEnabled(true);
}
