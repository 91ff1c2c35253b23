/*
 * Reads the benchmark room's obstacles, adds fixed walls and turns both into navigation build
 * input; Load has to succeed before NavInput describes a complete room. It also supplies the
 * benchmark clock.
 */
#include "BenchRoom.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace bench {

bool BenchRoom::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "bench-collision: cannot read room file %s\n", path.c_str());
        return false;
    }
    // Cleared only once the file is open, so a failed open keeps the earlier room.
    obstacles.clear();
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        float x = 0, z = 0, hx = 0, hz = 0;
        // A line without four leading numbers is skipped silently.
        if (!(fields >> x >> z >> hx >> hz)) continue;
        obstacles.push_back({{x, 1.f, z}, {hx, 1.f, hz}});
    }
    // Centre -20.5 with half width 0.5 spans -21 to -20, so the inner face meets the floor's edge.
    walls = {{{-20.5f, 1.5f, 0.f}, {0.5f, 1.5f, 21.f}},
             {{20.5f, 1.5f, 0.f}, {0.5f, 1.5f, 21.f}},
             {{0.f, 1.5f, -20.5f}, {21.f, 1.5f, 0.5f}},
             {{0.f, 1.5f, 20.5f}, {21.f, 1.5f, 0.5f}}};
    // A readable file with no usable obstacle line also gives false.
    return !obstacles.empty();
}

engine::NavBuildInput BenchRoom::NavInput() const {
    engine::NavBuildInput in;
    in.AddFloor(-20.f, -20.f, 20.f, 20.f, 0.f);
    for (const RoomBox& b : walls) in.AddObstacle({b.center, b.half});
    for (const RoomBox& b : obstacles) in.AddObstacle({b.center, b.half});
    in.settings.cellSize = 0.3f;
    in.settings.cellHeight = 0.2f;
    return in;
}

double NowMicros() {
    using namespace std::chrono;
    // The steady clock never steps back; 1500 ns becomes 1.5.
    return static_cast<double>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count()) / 1000.0;
}

} // namespace bench
