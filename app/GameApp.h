#pragma once
// Boots the game: content types, layers and scenes, the data folder, scene 0; then runs frames until
// the frame limit or a quit request.
#include <filesystem>

#include "AppOptions.h"

class GameApp {
public:
    explicit GameApp(AppOptions options) : options_(std::move(options)) {}
    // The process exit code: 0 after a normal run, 1 when the game cannot boot.
    int Run();

    // The content folder of this build: next to the build tree when run from it, else the source tree's.
    static std::filesystem::path DefaultContentDirectory();

private:
    AppOptions options_;
};
