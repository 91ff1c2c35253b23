// Sound clip definitions.
#include "FuzzInput.h"
#include "audio/SoundDefinitionParser.h"

// Malformed input still returns 0; the definition and error text are dropped when the call ends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::SoundDefinition definition;
    std::string error;
    engine::SoundDefinitionParser::Parse(AsText(data, size), "fuzz.json", definition, error);
    return 0;
}
