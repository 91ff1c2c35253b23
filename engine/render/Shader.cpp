/*
 * Holds the process's shared shader values, constructed on first use.
 */
#include "render/Shader.h"

namespace engine {

ShaderGlobals& Shader::Globals() {
    static ShaderGlobals globals;
    return globals;
}

} // namespace engine
