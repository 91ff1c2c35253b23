#pragma once
// A quad of the interface: flat colour, or a sprite of the interface atlas tinted by the colour,
// optionally partly filled (health bars, reload rings). A sprite with a border (the atlas's panels)
// is drawn sliced when sliceBorder is set: its corners keep that size and its edges and middle
// stretch with the rect.
#include <cstdint>
#include <string>

#include "ui/Graphic.h"
#include "ui/UiDrawList.h"

namespace engine {

class Image : public Graphic {
public:
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f; // [0, 1]; the share shown when fillMethod is set
    std::string sprite;      // name in the interface atlas; empty: flat colour
    float sliceBorder = 0.0f; // canvas units the sprite's border is drawn at; 0: stretched whole
    float rotation = 0.0f;    // degrees counter-clockwise about the rect's centre; sliced images ignore it

    void SetSprite(std::string_view name);
    void Emit(UiDrawList& list, const UiRect& rect, float scale, float alpha) const override;
    std::string_view TypeName() const override { return "Image"; }

private:
    // The atlas index `sprite` resolved to, looked up again when the name or the atlas changes.
    mutable int spriteIndex_ = -1;
    mutable uint32_t resolvedRevision_ = 0;
    mutable std::string resolvedName_;
};

} // namespace engine
