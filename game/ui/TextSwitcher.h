#pragma once
// Cycles a text through suffixes ("Loading" + ".", "..", "..."): every period seconds the next
// entry of texts follows the text's original string.
#include <string>
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "ui/Text.h"


class TextSwitcher : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<TextSwitcher>& t) {
        t.Field("texts", &TextSwitcher::texts);
        t.Field("period", &TextSwitcher::period);
        t.Field("text", &TextSwitcher::text);
    }
    std::string_view TypeName() const override { return "TextSwitcher"; }
    bool RunsWhilePaused() const override { return true; }

    std::vector<std::string> texts;
    float period = 0.5f;        // seconds between switches
    engine::Handle<engine::Text> text;
    double nextSwitch = 0;      // interface time
    int ind = 0;
    std::string originalString; // the text before the first switch

protected:
    void OnFrame() override;
};
