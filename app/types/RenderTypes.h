#pragma once
// Content descriptions of the render module's components: "MeshRenderer", "Camera",
// "LineRenderer", "TrailRenderer", "ParticleSystem", "WorldText", and their enums.
namespace engine {
class TypeRegistry;
}

void RegisterRenderTypes(engine::TypeRegistry& registry);
