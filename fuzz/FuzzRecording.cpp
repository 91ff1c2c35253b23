// Input recordings (--replay); what parses is written back and must read the same.
#include <cstdlib>

#include "FuzzInput.h"
#include "InputRecording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputRecording recording;
    std::string error;
    if (!InputRecording::Parse(AsText(data, size), "fuzz.json", recording, error)) return 0;
    InputRecording again;
    if (!InputRecording::Parse(recording.ToJson(), "again.json", again, error) || !again.SameInputs(recording))
        std::abort();
    return 0;
}
