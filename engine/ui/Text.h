#pragma once
// A run of text in the element's rect, aligned by `alignment`; lines split at '\n'.
#include <string>

#include "ui/Graphic.h"
#include "ui/UiDrawList.h"

namespace engine {

class Text : public Graphic {
public:
    std::string text;
    float fontSize = 24.0f; // canvas units, height of a line, > 0
    TextAlignment alignment = TextAlignment::MiddleCenter;

    void SetText(std::string_view value) { text.assign(value); }
    void Emit(UiDrawList& list, const UiRect& rect, float scale, float alpha) const override;
    std::string_view TypeName() const override { return "Text"; }
};

} // namespace engine
