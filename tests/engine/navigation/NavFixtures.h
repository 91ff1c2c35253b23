#pragma once
// Small rooms the navigation tests build.
#include "navigation/NavBuildInput.h"

namespace navtest {

// A 20 x 20 floor split at x = 10 by a tall wall over z in [0, 16]: walkers from one half to the other
// go round its end, through z in (16, 20). A separate 4 x 4 floor at x in [30, 34] cannot be reached.
inline engine::NavBuildInput WallRoom() {
    engine::NavBuildInput in;
    in.AddFloor(0.f, 0.f, 20.f, 20.f);
    in.AddFloor(30.f, 0.f, 34.f, 4.f);
    in.AddObstacle({{10.f, 1.5f, 8.f}, {0.5f, 1.5f, 8.f}});
    return in;
}

// A 20 x 20 floor crossed at x = 10 by a low wall over z in [2, 18] that flyers pass over.
inline engine::NavBuildInput LowWallRoom() {
    engine::NavBuildInput in;
    in.AddFloor(0.f, 0.f, 20.f, 20.f);
    in.AddObstacle(engine::NavBoxObstacle::FromYaw({10.f, 0.5f, 10.f}, {0.5f, 0.5f, 8.f}, 0.f, /*low=*/true));
    return in;
}

} // namespace navtest
