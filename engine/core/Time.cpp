/*
 * Answers static time queries from the current runtime's TimeState, looked up anew on each call.
 * With no runtime, the state queries read a default one: zero times, not paused and a 0.02 s
 * physics step.
 */
#include "core/Time.h"

#include <chrono>

#include "core/Runtime.h"

namespace engine {
namespace {
const TimeState& State() {
    static const TimeState none;
    Runtime* rt = Runtime::Current();
    return rt ? rt->time() : none;
}
} // namespace

double Time::time() { return State().time; }
float Time::deltaTime() {
    const TimeState& s = State();
    return s.inPhysicsStep ? s.fixedDeltaTime : s.deltaTime;
}
float Time::fixedDeltaTime() { return State().fixedDeltaTime; }
double Time::fixedTime() { return State().fixedTime; }
uint64_t Time::frameCount() { return State().frameCount; }
double Time::realtimeSinceStartup() { return State().realtimeSinceStartup; }
double Time::unscaledTime() { return State().unscaledTime; }
float Time::unscaledDeltaTime() { return State().unscaledDeltaTime; }
bool Time::paused() { return State().paused; }

int32_t Time::tickMilliseconds() {
    Runtime* rt = Runtime::Current();
    // Goes through 64 bits because converting an out-of-range double straight to int32_t is
    // undefined. 1.5 s gives 1500; past 2147483647 ms, about 24.8 days, the narrowed value turns
    // negative.
    if (rt && rt->deterministic()) return static_cast<int32_t>(static_cast<int64_t>(rt->time().time * 1000.0));
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace engine
