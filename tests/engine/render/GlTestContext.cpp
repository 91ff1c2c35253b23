#include "GlTestContext.h"

#include <memory>

#include "render/OffscreenContext.h"

// The GL driver keeps allocations for the life of the process (its compiler, thread pools); they are
// not this code's leaks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\nleak:libglapi\nleak:dri\n";
}

namespace render_test {

bool GlAvailable(std::string& why) {
    static std::string error;
    // Never destroyed: tearing it down at exit unloads the driver before the leak check can name it.
    static engine::OffscreenContext* context = engine::OffscreenContext::Create(&error).release();
    if (!context) {
        why = "skipped: " + error + " (needs Mesa's EGL with the software renderer)";
        return false;
    }
    context->MakeCurrent();
    return true;
}

} // namespace render_test
