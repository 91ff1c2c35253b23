#pragma once
// Content description of the physics module's components: "BoxCollider", "SphereCollider",
// "CapsuleCollider", "MeshCollider".
namespace engine {
class TypeRegistry;
}

void RegisterPhysicsTypes(engine::TypeRegistry& registry);
