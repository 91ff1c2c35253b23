#pragma once
// The application shell: the window (or none when headless), the rendering backend that goes with
// it, the event pump that turns window events into the runtime's lifecycle calls, and the frame
// loop with its pacing, screenshots and statistics.
//
//   window            SDL window with an OpenGL 3.3 core context, GL renderer, vsync as asked
//   headless          no window and no SDL video; the null renderer (draw lists are still built)
//   headless+offscreen an EGL context with no display at all (Mesa's software renderer), GL renderer
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "math/Types.h"
#include "platform/FrameStats.h"
#include "render/FontAtlas.h"

union SDL_Event;

namespace engine {

class Renderer;
class RenderSystem;
class Runtime;

struct AppOptions {
    std::string title = "Breachline";
    int width = 1280;       // pixels: the window's size, or the offscreen image's
    int height = 720;
    bool fullscreen = false; // desktop-sized borderless fullscreen
    bool vsync = true;
    bool headless = false;
    bool offscreen = false;  // with headless: render for real (screenshots, benchmarks)
    std::string fontPath = FontAtlas::kDefaultPath; // the environment's BREACHLINE_FONT replaces the default
    bool finishEachFrame = false; // make render timings include the rasteriser's work (--stats)
};

// "1280x720" to width and height; false for anything else (sizes from 1 to 16384).
bool ParseWindowSize(std::string_view text, int& width, int& height);

// Receives every window-system event the shell pumps (the input module's SDL source).
class AppEventListener {
public:
    virtual ~AppEventListener() = default;
    virtual void OnAppEvent(const SDL_Event& event) = 0;
};

struct RunOptions {
    uint64_t frames = 0;        // stop after this many frames (0: until the runtime asks to quit)
    float fixedFrameTime = 0.0f; // game seconds per frame; 0 measures the wall clock (windowed play)
    std::filesystem::path screenshot; // written at the last frame (needs `frames`)
    uint64_t screenshotEvery = 0;     // also one every K frames into screenshotDirectory
    std::filesystem::path screenshotDirectory; // files frame_000120.png and so on
    bool sendQuitAtEnd = true; // OnAppQuit when the loop ends, unless a window quit sent it already
};

class AppShell {
public:
    // Null (after logging why) when the window or the renderer cannot be made.
    static std::unique_ptr<AppShell> Create(const AppOptions& options);
    ~AppShell();
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    Renderer& renderer();
    bool headless() const;
    // The size frames are drawn at, in pixels (the window's drawable size follows resizes).
    Vec2 drawableSize() const;

    void AddEventListener(AppEventListener* listener);
    void RemoveEventListener(AppEventListener* listener);

    // Handles pending window events: quit asks the runtime to quit (OnAppQuit first), focus changes
    // go to OnAppFocus, going to the background or minimising to OnAppPause(true) and coming back to
    // OnAppPause(false). Every event it takes is also passed to the listeners. Input events (keys,
    // mouse, touch) are left in the queue for the input module's SDL source.
    void PumpEvents(Runtime& runtime);
    // Shows the last rendered frame in the window (nothing when headless).
    void Present();

    // Runs frames: pump, step, present, pace to runtime.targetFrameRate (windowed only), record the
    // statistics. Returns the number of frames run.
    uint64_t Run(Runtime& runtime, RenderSystem& render, const RunOptions& options);
    const FrameStats& stats() const;

    struct State;

private:
    explicit AppShell(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace engine
