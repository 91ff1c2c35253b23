// Animation controllers.
#include "FuzzInput.h"
#include "animation/AnimatorControllerDef.h"

// Parses the input as an animator controller and ignores both the result and the error text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::AnimatorControllerDef definition;
    std::string error;
    engine::AnimatorControllerDef::Parse(AsText(data, size), definition, error);
    return 0;
}
