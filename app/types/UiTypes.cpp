/*
 * Lets content name and fill the interface components. One Describe function per component ties
 * string keys to members, with the keys that Image and Text share kept in the DescribeGraphic
 * template and two empty overloads standing in for components without settings. RegisterUiTypes is
 * the entry point: it registers the enums first, then each component with its name and the address
 * of its Describe function. Nothing is stored here; the result lives in the registry passed in.
 */
#include "types/UiTypes.h"

#include "content/TypeRegistry.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/InputReceiver.h"
#include "ui/PointerPassThrough.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

using namespace engine;

namespace {

void DescribeCanvas(TypeBuilder<Canvas>& t) {
    t.Field("space", &Canvas::space);
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("scaling", &Canvas::scaling);
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.Field("pixelScale", &Canvas::pixelScale);
    t.Field("worldSize", &Canvas::worldSize);
    t.Field("worldPivot", &Canvas::worldPivot);
    t.Field("worldUnitsPerUnit", &Canvas::worldUnitsPerUnit);
}

void DescribeRectTransform(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("offsetMin", &RectTransform::offsetMin);
    t.Field("offsetMax", &RectTransform::offsetMax);
    t.Field("safeArea", &RectTransform::safeArea);
}

// Adds the keys common to drawable elements. It is a template because builders for different
// component types are distinct classes with no shared parameter type to accept them all. The
// pointers are to members of Graphic, so G has to derive from Graphic for them to apply to it.
template <typename G> void DescribeGraphic(TypeBuilder<G>& t) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
}

void DescribeImage(TypeBuilder<Image>& t) {
    // G is deduced as Image from the builder, so the shared keys and the ones below end up on the
    // same builder. A key added to DescribeGraphic therefore reaches both Image and Text.
    DescribeGraphic(t);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillAmount", &Image::fillAmount);
    t.Field("sprite", &Image::sprite);
    t.Field("sliceBorder", &Image::sliceBorder);
    t.Field("rotation", &Image::rotation);
}

void DescribeText(TypeBuilder<Text>& t) {
    DescribeGraphic(t);
    t.Field("text", &Text::text);
    t.Field("fontSize", &Text::fontSize);
    t.Field("alignment", &Text::alignment);
}

void DescribeCanvasGroup(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

// The three colours are members of Button itself, separate from the single "color" that
// DescribeGraphic binds on an Image or Text.
void DescribeButton(TypeBuilder<Button>& t) {
    // CanvasGroup has a key with the same name, but each is bound to its own class's member, so
    // setting one does not write the other.
    t.Field("interactable", &Button::interactable);
    t.Field("targetGraphic", &Button::targetGraphic);
    t.Field("normalColor", &Button::normalColor);
    t.Field("pressedColor", &Button::pressedColor);
    t.Field("disabledColor", &Button::disabledColor);
}

// These components have no fields to bind, so the builder parameter is left unnamed. Its type
// still matters, since it is all that tells the two overloads apart.
void DescribeNothing(TypeBuilder<InputReceiver>&) {}
void DescribeNothing(TypeBuilder<PointerPassThrough>&) {}

} // namespace

void RegisterUiTypes(TypeRegistry& registry) {
    registry.RegisterEnum<CanvasSpace>("CanvasSpace",
                                       {{"Screen", CanvasSpace::Screen}, {"World", CanvasSpace::World}});
    registry.RegisterEnum<CanvasScaling>("CanvasScaling",
                                         {{"ConstantPixelSize", CanvasScaling::ConstantPixelSize},
                                          {"ScaleWithScreenSize", CanvasScaling::ScaleWithScreenSize},
                                          {"Expand", CanvasScaling::Expand}});
    registry.RegisterEnum<FillMethod>("FillMethod", {{"None", FillMethod::None},
                                                     {"Horizontal", FillMethod::Horizontal},
                                                     {"Vertical", FillMethod::Vertical},
                                                     {"Radial", FillMethod::Radial}});
    // The nine values are three rows (Upper, Middle, Lower) by three columns (Left, Center,
    // Right), and each string matches its enumerator letter for letter.
    registry.RegisterEnum<TextAlignment>("TextAlignment", {{"UpperLeft", TextAlignment::UpperLeft},
                                                           {"UpperCenter", TextAlignment::UpperCenter},
                                                           {"UpperRight", TextAlignment::UpperRight},
                                                           {"MiddleLeft", TextAlignment::MiddleLeft},
                                                           {"MiddleCenter", TextAlignment::MiddleCenter},
                                                           {"MiddleRight", TextAlignment::MiddleRight},
                                                           {"LowerLeft", TextAlignment::LowerLeft},
                                                           {"LowerCenter", TextAlignment::LowerCenter},
                                                           {"LowerRight", TextAlignment::LowerRight}});
    registry.Register<Canvas>("Canvas", &DescribeCanvas);
    registry.Register<RectTransform>("RectTransform", &DescribeRectTransform);
    registry.Register<Image>("Image", &DescribeImage);
    registry.Register<Text>("Text", &DescribeText);
    registry.Register<CanvasGroup>("CanvasGroup", &DescribeCanvasGroup);
    registry.Register<Button>("Button", &DescribeButton);
    // DescribeNothing is an overloaded name, so its address alone is ambiguous; the explicit
    // template argument fixes the expected builder type and thereby picks the overload. Another
    // component without fields needs an overload of its own.
    registry.Register<InputReceiver>("InputReceiver", &DescribeNothing);
    registry.Register<PointerPassThrough>("PointerPassThrough", &DescribeNothing);
}
