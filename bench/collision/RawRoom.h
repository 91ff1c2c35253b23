#pragma once
// The room scenario's per-frame work with nothing but Bullet's collision world and Recast/Detour:
// the floor the engine's figures are read against.
#include <memory>

#include "BenchRoom.h"
#include "navigation/NavAgentTypes.h"

namespace bench {

class RawRoom {
public:
    RawRoom(const BenchRoom& room, int agents, int bullets, engine::NavAvoidance avoidance);
    ~RawRoom();
    RawRoom(const RawRoom&) = delete;
    RawRoom& operator=(const RawRoom&) = delete;

    bool ok() const;
    // One frame; bulletUs gets the time of its bullet rays alone.
    void Frame(int frame, double& bulletUs);

    long paths = 0, clear = 0, bulletHits = 0;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace bench
