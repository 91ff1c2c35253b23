#pragma once
// GLSL sources of the GL backend. The mesh shader is built once per material with MATERIAL_* defined.
namespace engine::glsl {

// Attribute locations shared by the sources and the vertex array setup.
inline constexpr unsigned kPosition = 0, kNormal = 1, kColor = 2, kUnlit = 3, kWorld = 4; // world: 4..7
inline constexpr unsigned kSpritePosition = 0, kSpriteUv = 1, kSpriteColor = 2, kSpriteParams = 3;

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;

} // namespace engine::glsl
