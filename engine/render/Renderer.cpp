/*
 * Captures the last frame into a reused member image and encodes that, failing early without a
 * frame.
 */
#include "render/Renderer.h"

#include "core/Log.h"

namespace engine {

bool Renderer::WritePng(const std::filesystem::path& path) {
    if (!ReadPixels(capture_)) {
        Log::ErrorF("cannot write '{}': there is no rendered frame to capture", path.string());
        return false;
    }
    return capture_.WritePng(path);
}

} // namespace engine
