#pragma once
// A flat-coloured quad, optionally partly filled (health bars, reload rings).
#include "ui/Graphic.h"
#include "ui/UiDrawList.h"

namespace engine {

class Image : public Graphic {
public:
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f; // [0, 1]; the share shown when fillMethod is set

    void Emit(UiDrawList& list, const UiRect& rect, float scale, float alpha) const override;
    std::string_view TypeName() const override { return "Image"; }
};

} // namespace engine
