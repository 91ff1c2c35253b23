/*
 * Queues the string as one text command in output units; empty text queues nothing.
 */
#include "ui/Text.h"

namespace engine {

void Text::Emit(UiDrawList& list, const UiRect& rect, float scale, float alpha) const {
    if (text.empty()) return;
    list.AddText(rect, text, fontSize * scale, Drawn(alpha), alignment);
}

} // namespace engine
