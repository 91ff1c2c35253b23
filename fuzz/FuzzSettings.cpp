// The layer names (built with BL_FUZZ_LAYERS) or the scene list, read from a folder of their own as
// the game reads them.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "FuzzInput.h"
#include "content/ContentProject.h"
#include "core/Log.h"
#include "core/Runtime.h"

// Writes each input to a settings file on disk and runs the matching project loader on it, with
// the build flag choosing which. The folder is made once per process and its file overwritten by
// each input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static const fs::path root = [] {
        engine::Log::SetEcho(false);
        // The process id keeps fuzzers running side by side out of each other's files.
        const fs::path dir = fs::temp_directory_path() / ("fuzz-settings-" + std::to_string(::getpid()));
        fs::create_directories(dir / "Settings");
        fs::create_directories(dir / "Scenes");
        return dir;
    }();
#ifdef BL_FUZZ_LAYERS
    constexpr bool layers = true;
#else
    constexpr bool layers = false;
#endif
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // the loader opens the file.
    std::ofstream(root / (layers ? "Settings/Layers.json" : "Scenes/scenes.json"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if constexpr (layers) {
        engine::ContentProject::LoadLayers(root);
    } else {
        std::vector<engine::SceneInfo> scenes;
        engine::ContentProject::LoadSceneList(root, scenes);
    }
    return 0;
}
