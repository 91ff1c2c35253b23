#pragma once
// Global shader values by name, as game code sets them ("_GlobalAimVisualAlpha",
// "_GlobalAimVisualAutoAim", "_ParallaxPosition"). One set per process; every renderer reads it, and
// it works without a renderer too (headless runs and tests read back what would be drawn). Names
// never set read as zero.
#include <string_view>

#include "math/Types.h"
#include "render/ShaderGlobals.h"

namespace engine {

class Shader {
public:
    static void SetGlobalFloat(std::string_view name, float value) { Globals().SetFloat(name, value); }
    static void SetGlobalVector(std::string_view name, Vec4 value) { Globals().SetVector(name, value); }
    static float GetGlobalFloat(std::string_view name) { return Globals().GetFloat(name); }
    static Vec4 GetGlobalVector(std::string_view name) { return Globals().GetVector(name); }

    static ShaderGlobals& Globals();
};

} // namespace engine
