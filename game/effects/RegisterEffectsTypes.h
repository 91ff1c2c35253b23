#pragma once
namespace engine {
class TypeRegistry;
}

// The content types of pools, effects and sound (the collider registry registers its own).
void RegisterEffectsTypes(engine::TypeRegistry& registry);
