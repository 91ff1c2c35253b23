#pragma once
// The shared benchmark room: a 40 x 40 floor (top at y = 0), boundary walls 1 thick and 3 high, and
// box obstacles 2 high read from room.txt ("center_x center_z half_x half_z" per line).
#include <string>
#include <vector>

#include "math/Types.h"
#include "navigation/NavBuildInput.h"

namespace bench {

struct RoomBox {
    engine::Vec3 center;
    engine::Vec3 half;
};

struct BenchRoom {
    std::vector<RoomBox> walls;     // the four boundary walls
    std::vector<RoomBox> obstacles; // from the file

    // From the file; false (reason on stderr) when it cannot be read.
    bool Load(const std::string& path);
    // Floor as walkable geometry, walls and obstacles cut out; the scenario's voxel settings.
    engine::NavBuildInput NavInput() const;
};

// Time in microseconds since an arbitrary start.
double NowMicros();

} // namespace bench
