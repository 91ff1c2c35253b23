#pragma once
// Content types of the collider registry and the layer masks.
namespace engine {
class TypeRegistry;
}

void RegisterColliderTypes(engine::TypeRegistry& registry);
