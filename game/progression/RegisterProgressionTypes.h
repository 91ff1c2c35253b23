#pragma once
namespace engine {
class TypeRegistry;
}

// The drops, floating numbers, experience bar and perk types, their enums, and the style palette.
void RegisterProgressionTypes(engine::TypeRegistry& registry);
