#pragma once
// Game time and frame time of the current runtime. Game time is the sum of frame times; inside a
// physics step, deltaTime() reads the fixed step.
#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0;              // game seconds since the runtime started
    float deltaTime = 0;          // this frame's game seconds
    float fixedDeltaTime = 0.02f; // physics step, game seconds
    double fixedTime = 0;         // game seconds at the last physics step
    uint64_t frameCount = 0;      // frames begun
    bool inPhysicsStep = false;
    double realtimeSinceStartup = 0; // wall seconds (game time in deterministic runs)
    // Interface time: runs on while the game is paused (menus fade and animate by it). Equal to
    // game time plus every paused frame's time.
    double unscaledTime = 0;
    float unscaledDeltaTime = 0;
    bool paused = false;
};

class Time {
public:
    static double time();
    static float deltaTime();
    static float fixedDeltaTime();
    static double fixedTime();
    static uint64_t frameCount();
    static double realtimeSinceStartup();
    // Interface time and its frame time, which go on while the game is paused.
    static double unscaledTime();
    static float unscaledDeltaTime();
    static bool paused();
    // The system's millisecond tick (wall clock, or game time when the runtime is deterministic).
    static int32_t tickMilliseconds();
};

} // namespace engine
