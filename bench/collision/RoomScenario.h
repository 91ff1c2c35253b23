#pragma once
// The shared room scenario run through the engine as the game uses it: collider components, NavAgent
// components, the navigation queries and the query API with its buffers.
#include "BenchRoom.h"

namespace bench {

// Prints ours_frame_us_mean=N p99=M on stdout and the checksums on stderr; returns the exit code.
int RunRoomScenario(const BenchRoom& room, int frames, int agents, int bullets);

} // namespace bench
