// Touch scripts (--touch-script).
#include "FuzzInput.h"
#include "input/TouchScript.h"

// Success and failure both return 0; script and error are discarded when the call ends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::TouchScript script;
    std::string error;
    engine::TouchScript::Parse(AsText(data, size), "fuzz.json", script, error);
    return 0;
}
