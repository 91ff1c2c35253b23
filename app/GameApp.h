#pragma once
// Boots the game: content types, layers and scenes, the data folder and device id, the servers
// (physics, navigation, session, rendering), scene 0; then runs frames until the frame limit or a
// quit request.
#include <filesystem>

#include "AppOptions.h"

class GameApp {
public:
    explicit GameApp(LaunchOptions options) : options_(std::move(options)) {}
    // The process exit code: 0 after a normal run, 1 when the game cannot boot.
    int Run();

    static std::filesystem::path DefaultContentDirectory();

private:
    LaunchOptions options_;
};
