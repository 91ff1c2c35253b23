#include "platform/AppShell.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <fmt/format.h>

#include "core/Log.h"
#include "core/Runtime.h"
#include "platform/DataDirectory.h"
#include "render/GlRenderer.h"
#include "render/NullRenderer.h"
#include "render/OffscreenContext.h"
#include "render/RenderSystem.h"

namespace engine {

using Clock = std::chrono::steady_clock;

// Owns the window, contexts and renderer. Set-up can stop halfway, so each handle stays null, and
// sdlStarted false, until its step succeeds; the destructor then undoes just what exists.
struct AppShell::State {
    AppOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    bool sdlStarted = false;
    std::unique_ptr<OffscreenContext> offscreen;
    // Declared after the contexts: destroyed first, while its context is still current.
    std::unique_ptr<Renderer> renderer;
    // Non-owning view of renderer, set only when that is a GlRenderer; null with the NullRenderer.
    GlRenderer* gl = nullptr;
    // Not owned: a listener must be removed before it is destroyed, since PumpEvents calls through
    // these pointers.
    std::vector<AppEventListener*> listeners;
    FrameStats stats;
    bool paused = false;
    bool quitSent = false;

    // Tears down in reverse order of dependence: the renderer while its context lives, the context
    // before its window, and the video subsystem last.
    ~State() {
        renderer.reset();
        offscreen.reset();
        if (glContext) SDL_GL_DeleteContext(glContext);
        if (window) SDL_DestroyWindow(window);
        if (sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
};

// Splits at the first x, so "1280x720" gives 1280 and 720. On failure width and height keep their
// old values, because both parts are parsed into locals first.
bool ParseWindowSize(std::string_view text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    const auto number = [](std::string_view s, int& out) {
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        // Requiring the whole part to be consumed rejects "720x2" or trailing spaces; an
        // overflowing number fails through ec, and zero or negative ones through the range.
        return ec == std::errc() && end == s.data() + s.size() && out >= 1 && out <= 16384;
    };
    int w = 0, h = 0;
    if (!number(text.substr(0, x), w) || !number(text.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

namespace {

// On false, whatever was already opened stays in s for State's destructor to release.
bool OpenWindow(AppShell::State& s) {
    const AppOptions& o = s.options;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::ErrorF("cannot start the window system: {} (use --headless where there is no display)",
                    SDL_GetError());
        return false;
    }
    s.sdlStarted = true;
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0); // the renderer draws into its own framebuffer
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    s.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                flags);
    if (!s.window) {
        Log::ErrorF("cannot open a {}x{} window: {}", o.width, o.height, SDL_GetError());
        return false;
    }
    s.glContext = SDL_GL_CreateContext(s.window);
    if (!s.glContext) {
        Log::ErrorF("cannot create an OpenGL 3.3 core context: {}", SDL_GetError());
        return false;
    }
    // Acts on the current context, which SDL_GL_CreateContext has just made current. A refusal is
    // only worth a warning, and only if vsync was asked for.
    if (SDL_GL_SetSwapInterval(o.vsync ? 1 : 0) != 0 && o.vsync)
        Log::WarningF("vsync is not available: {}", SDL_GetError());
    return true;
}

} // namespace

AppShell::AppShell(std::unique_ptr<State> state) : state_(std::move(state)) {}
AppShell::~AppShell() = default;

// Returns null when the window, context or GL renderer can't be created; the local State cleans up
// on the way out.
std::unique_ptr<AppShell> AppShell::Create(const AppOptions& options) {
    auto s = std::make_unique<State>();
    s->options = options;
    // Callers may pass sizes that never went through ParseWindowSize, so the same 1 to 16384 range
    // is enforced here: 0 becomes 1.
    s->options.width = std::clamp(options.width, 1, 16384);
    s->options.height = std::clamp(options.height, 1, 16384);
    GlRendererOptions gl;
    gl.fontPath = options.fontPath;
    // The font can be moved by the environment, for systems that keep DejaVu elsewhere.
    if (const char* font = std::getenv("BREACHLINE_FONT"); font && *font && options.fontPath == FontAtlas::kDefaultPath)
        gl.fontPath = font;
    gl.finishEachFrame = options.finishEachFrame;

    if (options.headless && !options.offscreen) {
        s->renderer = std::make_unique<NullRenderer>();
    } else if (options.headless) {
        std::string error;
        // The context has to exist before GlRenderer::Create, just as OpenWindow precedes it in
        // the windowed branch.
        s->offscreen = OffscreenContext::Create(&error);
        if (!s->offscreen) {
            Log::Error(error);
            return nullptr;
        }
        auto renderer = GlRenderer::Create(gl);
        if (!renderer) return nullptr;
        // Taken before the move, which leaves the local pointer null.
        s->gl = renderer.get();
        s->renderer = std::move(renderer);
    } else {
        if (!OpenWindow(*s)) return nullptr;
        auto renderer = GlRenderer::Create(gl);
        if (!renderer) return nullptr;
        s->gl = renderer.get();
        s->renderer = std::move(renderer);
    }
    return std::unique_ptr<AppShell>(new AppShell(std::move(s)));
}

Renderer& AppShell::renderer() { return *state_->renderer; }
bool AppShell::headless() const { return state_->window == nullptr; }
const FrameStats& AppShell::stats() const { return state_->stats; }

// Size in pixels, which on a high-DPI display can exceed the window's own units. Headless runs
// report the clamped option size, and a window never reports less than 1x1.
Vec2 AppShell::drawableSize() const {
    if (!state_->window) return Vec2(static_cast<float>(state_->options.width), static_cast<float>(state_->options.height));
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(state_->window, &w, &h);
    return Vec2(static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1)));
}

// Null and already registered listeners are ignored, so none is called twice for one event.
void AppShell::AddEventListener(AppEventListener* listener) {
    auto& l = state_->listeners;
    if (listener && std::find(l.begin(), l.end(), listener) == l.end()) l.push_back(listener);
}

void AppShell::RemoveEventListener(AppEventListener* listener) {
    auto& l = state_->listeners;
    l.erase(std::remove(l.begin(), l.end(), listener), l.end());
}

void AppShell::PumpEvents(Runtime& runtime) {
    State& s = *state_;
    if (!s.sdlStarted) return;
    // Minimising and going to the background can both report a pause; only a change of state
    // reaches the runtime.
    const auto setPaused = [&](bool paused) {
        if (s.paused == paused) return;
        s.paused = paused;
        runtime.SendAppPause(paused);
    };
    // Input events (keys, mouse, touch, gestures: SDL_KEYDOWN to SDL_MULTIGESTURE) stay queued for
    // the input source, which takes them at the frame's input step; the shell takes the rest.
    SDL_PumpEvents();
    SDL_Event event;
    // SDL_PeepEvents doesn't gather events itself, hence the pump above. The range above the input
    // events is read only while the one below is empty, so order of arrival holds within a range,
    // not across the two.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_KEYDOWN - 1) > 0 ||
           SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_MULTIGESTURE + 1, SDL_LASTEVENT) > 0) {
        switch (event.type) {
        case SDL_QUIT:
            if (!s.quitSent) {
                s.quitSent = true;
                runtime.SendAppQuit();
            }
            runtime.RequestQuit();
            break;
        case SDL_APP_TERMINATING:
            if (!s.quitSent) {
                s.quitSent = true;
                runtime.SendAppQuit();
            }
            runtime.RequestQuit();
            break;
        case SDL_APP_WILLENTERBACKGROUND: setPaused(true); break;
        case SDL_APP_DIDENTERFOREGROUND: setPaused(false); break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: runtime.SendAppFocus(true); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: runtime.SendAppFocus(false); break;
            case SDL_WINDOWEVENT_MINIMIZED: setPaused(true); break;
            case SDL_WINDOWEVENT_RESTORED: setPaused(false); break;
            default: break;
            }
            break;
        default: break;
        }
        // Listeners run after the shell's own handling and also see events it ignores. Indexing
        // with a fresh size keeps the loop valid if a listener adds another and the vector
        // reallocates.
        for (size_t i = 0; i < s.listeners.size(); ++i) s.listeners[i]->OnAppEvent(event);
    }
}

void AppShell::Present() {
    State& s = *state_;
    if (!s.window || !s.gl) return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(s.window, &w, &h);
    s.gl->PresentToScreen(w, h);
    SDL_GL_SwapWindow(s.window);
}

// Returns the number of frames run. A frames value of 0 sets no limit, and a quit request is
// noticed only at the top of the loop, so the current frame still finishes.
uint64_t AppShell::Run(Runtime& runtime, RenderSystem& render, const RunOptions& options) {
    State& s = *state_;
    const bool windowed = s.window != nullptr;
    if (options.screenshotEvery > 0 && !options.screenshotDirectory.empty())
        EnsureDirectory(options.screenshotDirectory);
    uint64_t frame = 0;
    auto last = Clock::now();
    auto nextDeadline = last;
    while (!runtime.quitRequested() && (options.frames == 0 || frame < options.frames)) {
        ++frame;
        const auto start = Clock::now();
        const float wallDt = std::chrono::duration<float>(start - last).count();
        last = start;

        // Frames count from 1, so this matches the last frame of a limited run.
        if (!options.screenshot.empty() && frame == options.frames) render.RequestScreenshot(options.screenshot);
        if (options.screenshotEvery > 0 && !options.screenshotDirectory.empty() && frame % options.screenshotEvery == 0)
            render.RequestScreenshot(options.screenshotDirectory / fmt::format("frame_{:06}.png", frame));

        PumpEvents(runtime);
        // Set after the events and before the step, so a resize counts in the same frame.
        render.SetViewportSize(drawableSize());
        // A fixed frame time overrides the clock. The first frame has no predecessor to measure
        // from, so it takes 1/60 s; later ones are held to at least 0.1 ms.
        runtime.Step(options.fixedFrameTime > 0.0f ? options.fixedFrameTime
                                                   : (frame == 1 ? 1.0f / 60.0f : std::max(wallDt, 1e-4f)));
        const auto stepped = Clock::now();
        if (render.drewLastFrame()) Present(); // a paced frame keeps the last picture on screen
        const auto presented = Clock::now();

        FrameSample sample;
        const float stepMs = std::chrono::duration<float, std::milli>(stepped - start).count();
        sample.renderMs = render.lastRenderMs() + std::chrono::duration<float, std::milli>(presented - stepped).count();
        // Render time is counted as part of the step and taken out here. A 10 ms step with 4 ms of
        // rendering, then 2 ms presenting, gives 6 ms update and 6 ms render.
        sample.updateMs = std::max(0.0f, stepMs - render.lastRenderMs());
        sample.drawCalls = s.renderer->Stats().drawCalls;

        // Windowed play waits for the frame's slot; headless runs go as fast as they can.
        if (windowed && runtime.targetFrameRate > 0) {
            // At 50 frames per second the period is 20 ms. With the last deadline at 100 ms, a
            // frame presented at 105 waits until 120; one presented at 130 doesn't wait, and the
            // next deadline is at least 150.
            const auto period = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(1.0 / runtime.targetFrameRate));
            // A frame that ran late moves the schedule on rather than rushing the next ones.
            nextDeadline = std::max(nextDeadline + period, presented);
            std::this_thread::sleep_until(nextDeadline);
        }
        // Measured after the wait, so frameMs covers the whole slot, while updateMs and renderMs
        // cover only work.
        sample.frameMs = std::chrono::duration<float, std::milli>(Clock::now() - start).count();
        s.stats.Add(sample);
    }
    // Covers runs that end by frame count or by a quit request from elsewhere; after a system quit
    // event the notice has already gone out.
    if (options.sendQuitAtEnd && !s.quitSent) {
        s.quitSent = true;
        runtime.SendAppQuit();
    }
    return frame;
}

} // namespace engine
