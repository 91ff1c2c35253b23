#pragma once
// Boots the game: content types, layers and scenes, the data folder and device id, the servers
// (physics, navigation, session, rendering), scene 0; then runs frames until the frame limit or a
// quit request.
#include <filesystem>

#include "AppOptions.h"

namespace engine {
class Runtime;
struct AppOptions;
}

class GameApp {
public:
    explicit GameApp(LaunchOptions options) : options_(std::move(options)) {}
    // The process exit code: 0 after a normal run, 1 when the game cannot boot.
    int Run();

    static std::filesystem::path DefaultContentDirectory();

    // Called once the runtime and its systems are in place, just before scene 0 loads (a benchmark
    // adds its own systems there, and removes them when Run returns); null: nothing.
    static inline void (*onRuntimeReady)(engine::Runtime& runtime) = nullptr;
    // Called with the shell's options just before the shell starts (a benchmark renders offscreen
    // and times every frame); null: nothing.
    static inline void (*onShellOptions)(engine::AppOptions& options) = nullptr;

private:
    LaunchOptions options_;
};
