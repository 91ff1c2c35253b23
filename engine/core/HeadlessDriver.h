#pragma once
// Steps a runtime with a fixed frame time, for tests and the headless mode.
#include <cstdint>

namespace engine {

class Runtime;

class HeadlessDriver {
public:
    explicit HeadlessDriver(Runtime& runtime, float frameTime = 1.0f / 60.0f)
        : runtime_(runtime), frameTime_(frameTime) {}
    void Step(int frames = 1);
    // Steps until `seconds` of game time have passed (at least one frame).
    void Advance(double seconds);
    // Runs until the runtime asks to quit or `maxFrames` frames ran (0: no limit); returns frames run.
    uint64_t Run(uint64_t maxFrames);
    float frameTime() const { return frameTime_; }

private:
    Runtime& runtime_;
    float frameTime_;
};

} // namespace engine
