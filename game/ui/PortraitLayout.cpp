/*
 * Compares the screen's height and width on enable and on every frame, and rewrites the parts only
 * when the answer changes. The authored values are captured before the first portrait values
 * overwrite them, and turning wide copies them back.
 */
#include "ui/PortraitLayout.h"

#include "core/GameObject.h"
#include "input/Input.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

void PortraitLayout::OnEnable() { Arrange(engine::Input::screenSize()); }

void PortraitLayout::OnFrame() { Arrange(engine::Input::screenSize()); }

void PortraitLayout::Arrange(engine::Vec2 screen) {
    const bool tall = screen.y > screen.x;
    // portrait_ starts false, so a screen that is wide from the start, or exactly square, leaves
    // the parts untouched.
    if (tall == portrait_) return;
    if (!captured_) {
        captured_ = true;
        if (const auto* canvas = gameObject().GetComponent<engine::Canvas>()) authoredReference_ = canvas->referenceResolution;
    }
    if (authored_.size() != parts.size()) {
        // First turn upright: remember every part's own place (the layout starts wide).
        authored_.assign(parts.size(), Authored{});
        for (size_t i = 0; i < parts.size(); ++i) {
            engine::GameObject* o = parts[i].target.Get();
            const auto* rect = o ? o->GetComponent<engine::RectTransform>() : nullptr;
            // This assignment also sets fontSize to 0, so the text's size has to be read after it.
            if (rect) authored_[i] = {rect->anchorMin, rect->anchorMax, rect->offsetMin, rect->offsetMax, 0.0f};
            if (const auto* text = o ? o->GetComponent<engine::Text>() : nullptr) authored_[i].fontSize = text->fontSize;
        }
    }
    portrait_ = tall;
    if (auto* canvas = gameObject().GetComponent<engine::Canvas>();
        canvas && referenceResolution.x > 0 && referenceResolution.y > 0)
        canvas->referenceResolution = tall ? referenceResolution : authoredReference_;
    for (size_t i = 0; i < parts.size(); ++i) {
        engine::GameObject* o = parts[i].target.Get();
        if (!o) continue;
        const Part& p = parts[i];
        const Authored& a = authored_[i];
        if (auto* rect = o->GetComponent<engine::RectTransform>()) {
            rect->anchorMin = tall ? p.anchorMin : a.anchorMin;
            rect->anchorMax = tall ? p.anchorMax : a.anchorMax;
            rect->offsetMin = tall ? p.offsetMin : a.offsetMin;
            rect->offsetMax = tall ? p.offsetMax : a.offsetMax;
        }
        // A part without a portrait size never had its text changed, so there is nothing to
        // restore.
        if (auto* text = o->GetComponent<engine::Text>(); text && p.fontSize > 0)
            text->fontSize = tall ? p.fontSize : a.fontSize;
    }
}
