/*
 * Builds an OpenGL 3.3 core context through EGL and hands it out already current. Create runs
 * TryCreate for up to two displays; each try fills a State with display, context and surface, or
 * reports a reason and leaves the State without handles. The first State that works moves into the
 * object, whose constructor reads the renderer's name and so needs the context current. The
 * destructor releases the context and any pbuffer, but keeps the display initialised.
 */
#include "render/OffscreenContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <fmt/format.h>

namespace engine {

struct OffscreenContext::State {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE; // a 1x1 pbuffer where surfaceless contexts are not offered
};

namespace {

// Matches whole words of the space-separated list: a plain substring search would also accept a
// name that is only the start of a longer one. A null list, which eglQueryString gives on failure,
// counts as having no extensions.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::string_view all(list), wanted(name);
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find(' ', start);
        if (end == std::string_view::npos) end = all.size();
        if (all.substr(start, end - start) == wanted) return true;
        start = end + 1;
    }
    return false;
}

// Displays to try, most headless first: Mesa's surfaceless platform needs neither a display server
// nor a device node, the default display is the fallback for drivers without it.
EGLDisplay OpenDisplay(int attempt) {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (attempt == 0) {
        if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless") ||
            !HasExtension(clientExtensions, "EGL_EXT_platform_base"))
            return EGL_NO_DISPLAY;
        // Looked up by hand: before a display exists the loader cannot tell which EGL version serves it.
        const auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) return EGL_NO_DISPLAY;
        return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// Fills `s` and leaves the context current, or sets `why` and leaves `s` with no handles, so that
// a failed State can be dropped without any cleanup.
bool TryCreate(int attempt, OffscreenContext::State& s, std::string& why) {
    s.display = OpenDisplay(attempt);
    if (s.display == EGL_NO_DISPLAY) {
        why = attempt == 0 ? "no surfaceless EGL platform" : "no default EGL display";
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(s.display, &major, &minor)) {
        why = fmt::format("eglInitialize failed (0x{:x})", eglGetError());
        s.display = EGL_NO_DISPLAY;
        return false;
    }
    const bool surfaceless = HasExtension(eglQueryString(s.display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    // A surface type of 0 asks for nothing and so matches every config. It has to be spelled out,
    // since EGL's default for the attribute is the window bit, which a headless display may not
    // offer.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // Desktop OpenGL has to be bound before eglCreateContext, because EGL starts out with OpenGL
    // ES. The count is checked as well, since eglChooseConfig succeeds even when nothing matches.
    if (!eglBindAPI(EGL_OPENGL_API) || !eglChooseConfig(s.display, configAttribs, &config, 1, &configCount) ||
        configCount < 1) {
        why = "no EGL config renders desktop OpenGL";
        eglTerminate(s.display);
        s.display = EGL_NO_DISPLAY;
        return false;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    s.context = eglCreateContext(s.display, config, EGL_NO_CONTEXT, contextAttribs);
    if (s.context == EGL_NO_CONTEXT) {
        why = fmt::format("no OpenGL 3.3 core context (0x{:x})", eglGetError());
        eglTerminate(s.display);
        s.display = EGL_NO_DISPLAY;
        return false;
    }
    if (!surfaceless) {
        const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        s.surface = eglCreatePbufferSurface(s.display, config, pbufferAttribs);
    }
    if (!eglMakeCurrent(s.display, s.surface, s.surface, s.context)) {
        // The error is read before the cleanup, as each EGL call replaces it with its own.
        why = fmt::format("eglMakeCurrent failed (0x{:x})", eglGetError());
        if (s.surface != EGL_NO_SURFACE) eglDestroySurface(s.display, s.surface);
        eglDestroyContext(s.display, s.context);
        eglTerminate(s.display);
        s = {};
        return false;
    }
    return true;
}

} // namespace

OffscreenContext::OffscreenContext(std::unique_ptr<State> state) : state_(std::move(state)) {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    rendererName_ = name ? name : "unknown";
}

// Releases the context before destroying it, as EGL puts off destroying one that is still current.
OffscreenContext::~OffscreenContext() {
    if (!state_ || state_->display == EGL_NO_DISPLAY) return;
    eglMakeCurrent(state_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (state_->surface != EGL_NO_SURFACE) eglDestroySurface(state_->display, state_->surface);
    eglDestroyContext(state_->display, state_->context);
    // The display is not terminated: it is one per process and other contexts may still use it.
}

std::unique_ptr<OffscreenContext> OffscreenContext::Create(std::string* error) {
    std::string reasons;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto state = std::make_unique<State>();
        std::string why;
        // Plain new, since std::make_unique cannot reach the private constructor.
        if (TryCreate(attempt, *state, why))
            return std::unique_ptr<OffscreenContext>(new OffscreenContext(std::move(state)));
        // Both reasons are kept, as in "no surfaceless EGL platform; no default EGL display".
        if (!reasons.empty()) reasons += "; ";
        reasons += why;
    }
    if (error) *error = "offscreen OpenGL is unavailable: " + reasons;
    return nullptr;
}

bool OffscreenContext::MakeCurrent() {
    return eglMakeCurrent(state_->display, state_->surface, state_->surface, state_->context) == EGL_TRUE;
}

} // namespace engine
