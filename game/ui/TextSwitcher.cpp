/*
 * Appends the next of `texts` to the label's original string each time the period runs out.
 */
#include "ui/TextSwitcher.h"

#include "core/Time.h"
#include "ui/Text.h"

void TextSwitcher::OnFrame() {
    if (texts.empty()) return;
    const double now = engine::Time::unscaledTime();
    if (now <= nextSwitch) return;
    engine::Text* t = text.Get();
    // Taken before the first change, so suffixes replace one another and do not pile up.
    if (originalString.empty() && t) originalString = t->text;
    ind = (ind + 1) % static_cast<int>(texts.size());
    if (t) {
        t->text.assign(originalString);
        t->text.append(texts[static_cast<size_t>(ind)]);
    }
    nextSwitch = now + period;
}
