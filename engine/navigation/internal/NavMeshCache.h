#pragma once
// Built navigation meshes as bytes, so that a build of the same geometry with the same settings
// (the same level, played again) can skip the voxel work. A blob names the key it was made for and
// carries a checksum: a blob of another build, or one damaged in any way, is refused whole.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "navigation/NavAreaSettings.h"
#include "navigation/NavBuildInput.h"
#include "navigation/internal/NavMeshBuilder.h"

namespace engine::nav {

// Hash of everything a build's result depends on: geometry, obstacles, voxel settings, the area
// table and the mesh format.
uint64_t NavCacheKey(const NavBuildInput& input, const std::vector<NavAreaSettings>& areas);

// The meshes of one build (null entries for areas without a mesh).
std::string SaveMeshes(uint64_t key, const std::vector<BuiltMesh>& meshes);
// False, with out left empty, for a blob of another key, of another format or damaged.
bool LoadMeshes(std::string_view bytes, uint64_t key, size_t areaCount, std::vector<BuiltMesh>& out);

} // namespace engine::nav
