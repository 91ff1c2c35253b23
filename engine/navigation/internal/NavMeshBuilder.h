#pragma once
// Turns plain build input into one area's navigation mesh, tile by tile.
#include <vector>

#include "navigation/NavAreaSettings.h"
#include "navigation/NavBuildInput.h"
#include "navigation/internal/DetourPtr.h"

namespace engine::nav {

struct BuiltMesh {
    NavMeshPtr mesh; // null when nothing was walkable for this area
    int polygons = 0;
    int tiles = 0;
};

class NavMeshBuilder {
public:
    // One mesh per area, out[i] for areas[i]. False (reason logged, out empty meshes) when the
    // library rejects the input; an area with no walkable surface is a success with a null mesh.
    static bool Build(const NavBuildInput& input, const std::vector<NavAreaSettings>& areas,
                      std::vector<BuiltMesh>& out);
};

} // namespace engine::nav
