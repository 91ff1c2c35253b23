#pragma once
// Turns finger contacts (down, move, up, cancel as the device reports them) into the per-frame
// touch list with phases. Each finger reports one phase per frame: a finger that lands and lifts
// between two polls still shows Began on one frame and Ended on the next, so no tap is lost.
#include <cstdint>
#include <vector>

#include "input/Touch.h"

namespace engine {

class TouchTracker {
public:
    static constexpr int kMaxFingers = 16; // further simultaneous fingers are ignored

    TouchTracker();

    // Starts a frame: drops fingers that reported Ended or Canceled, brings deferred landings in.
    void BeginFrame();
    void Down(int32_t fingerId, Vec2 position);
    void Move(int32_t fingerId, Vec2 position);
    void Up(int32_t fingerId, Vec2 position);
    void Up(int32_t fingerId); // lifts where it is
    void Cancel(int32_t fingerId);
    // Cancels every finger (focus loss).
    void CancelAll();
    // Writes this frame's list, fingers in landing order.
    void EndFrame(std::vector<Touch>& out);

    bool IsDown(int32_t fingerId) const;

private:
    struct Finger {
        int32_t id = 0;
        Vec2 position{0.0f};
        Vec2 reported{0.0f}; // position in the last list
        bool began = false;  // landed this frame
        bool lifting = false;
        bool canceled = false;
        bool finished = false; // reported Ended/Canceled; removed at the next BeginFrame
    };
    struct PendingDown {
        int32_t id;
        Vec2 position;
    };
    Finger* FindLive(int32_t fingerId);
    const Finger* FindLive(int32_t fingerId) const;

    std::vector<Finger> fingers_;
    std::vector<PendingDown> pending_; // landings of an id still lifting this frame
};

} // namespace engine
