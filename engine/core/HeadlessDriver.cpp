/*
 * Drives a runtime frame by frame, passing the same fixed frame time to each step.
 */
#include "core/HeadlessDriver.h"

#include "core/Runtime.h"

namespace engine {

void HeadlessDriver::Step(int frames) {
    for (int i = 0; i < frames; ++i) runtime_.Step(frameTime_);
}

void HeadlessDriver::Advance(double seconds) {
    // The 1e-9 absorbs rounding in the summed frame times, which could otherwise cost one extra
    // frame.
    const double end = runtime_.time().time + seconds - 1e-9;
    do runtime_.Step(frameTime_);
    while (runtime_.time().time < end);
}

uint64_t HeadlessDriver::Run(uint64_t maxFrames) {
    uint64_t n = 0;
    while (!runtime_.quitRequested() && (maxFrames == 0 || n < maxFrames)) {
        runtime_.Step(frameTime_);
        ++n;
    }
    return n;
}

} // namespace engine
