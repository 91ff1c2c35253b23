#pragma once
// The shared room scenario, run through the engine as the game uses it (collider components,
// NavAgent components, the navigation queries and the query API with its buffers) and, frame by
// frame in the same process, through raw Bullet and Recast/Detour calls doing the same work.
#include <string_view>

#include "BenchRoom.h"
#include "navigation/NavAgentTypes.h"

namespace bench {

struct RoomOptions {
    int frames = 3000;
    int agents = 20;
    int bullets = 5;
    // The agents' avoidance. None: they walk their paths, and the raw side walks its paths along the
    // surface; otherwise both sides steer with the crowd at that level.
    engine::NavAvoidance avoidance = engine::NavAvoidance::None;
};

// Prints avoidance=<level>, ours_frame_us_mean=N p99=M, raw_frame_us_mean=N p99=M, the ratios and
// the per-ray bullet costs on stdout, each side's checksums on stderr; returns the exit code.
int RunRoomScenario(const BenchRoom& room, const RoomOptions& options);

// "none", "low", "medium", "high"; false for anything else.
bool ParseAvoidance(std::string_view text, engine::NavAvoidance& out);
const char* AvoidanceName(engine::NavAvoidance level);

} // namespace bench
