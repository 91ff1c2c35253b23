#pragma once
// Content descriptions of the interface module's components: "Canvas", "RectTransform", "Image",
// "Text", "CanvasGroup", "Button", "InputReceiver", "PointerPassThrough", and their enums.
namespace engine {
class TypeRegistry;
}

void RegisterUiTypes(engine::TypeRegistry& registry);
