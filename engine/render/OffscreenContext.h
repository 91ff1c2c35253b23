#pragma once
// An OpenGL 3.3 core context with no window and no display server, for headless screenshots and
// benchmarks. It renders through Mesa's software rasteriser when there is no GPU. The renderer draws
// into its own framebuffer object, so the context needs no surface of its own.
#include <memory>
#include <string>

namespace engine {

class OffscreenContext {
public:
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Creates the context and makes it current on the calling thread. Null when no EGL display gives a
    // 3.3 core context; `error` then says why (nothing is logged, so callers decide how loud to be).
    static std::unique_ptr<OffscreenContext> Create(std::string* error = nullptr);

    bool MakeCurrent();
    // The GL_RENDERER string, for logs ("llvmpipe ..." under the software rasteriser).
    const std::string& RendererName() const { return rendererName_; }

    struct State; // EGL handles, kept out of this header

private:
    explicit OffscreenContext(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
    std::string rendererName_;
};

} // namespace engine
