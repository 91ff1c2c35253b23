#include "ui/Image.h"

namespace engine {

void Image::Emit(UiDrawList& list, const UiRect& rect, float /*scale*/, float alpha) const {
    list.AddQuad(rect, Drawn(alpha), fillMethod, fillMethod == FillMethod::None ? 1.0f : fillAmount);
}

} // namespace engine
