// bake-navmesh OUT_DIR [CONTENT_DIR]: loads every scene of the content as the game would and writes
// the navigation meshes their first load builds into OUT_DIR, in the cache's format and under the
// cache's file names (the key is a hash of the geometry and the settings). The game reads that folder
// before building, so a first start on a new machine skips the voxel work. Other files in OUT_DIR that
// look like meshes are removed first, so a stale bake never lingers. Exits 1 when a scene fails to
// load or no mesh was written, 2 on a usage error.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "GameTypes.h"
#include "animation/AnimatorControllerLibrary.h"
#include "audio/AudioSystem.h"
#include "audio/NullAudioDevice.h"
#include "content/ContentProject.h"
#include "content/TemplateLibrary.h"
#include "content/TypeRegistry.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "navigation/NavigationSystem.h"
#include "physics/PhysicsSystem.h"

namespace fs = std::filesystem;

namespace {

bool IsMeshFile(const fs::path& p) {
    const std::string name = p.filename().string();
    return name.starts_with("navmesh-") && p.extension() == ".bin";
}

int CountMeshFiles(const fs::path& dir) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (IsMeshFile(e.path())) ++n;
    return n;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bake-navmesh OUT_DIR [CONTENT_DIR]\n");
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path content = argc == 3 ? fs::path(argv[2]) : fs::path(BREACHLINE_SOURCE_DIR) / "content";
    if (!fs::is_directory(content)) {
        std::fprintf(stderr, "bake-navmesh: %s is not a folder\n", content.string().c_str());
        return 2;
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    for (const auto& e : fs::directory_iterator(out, ec))
        if (IsMeshFile(e.path())) fs::remove(e.path(), ec);
    // Scene components log what they miss outside a game (no session, no player, no settings): only
    // the navigation's own lines and errors are passed on.
    engine::Log::SetQuiet(true);
    engine::Log::SetEcho(false);
    engine::Log::SetSink([](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error || line.find("navigation") != std::string_view::npos ||
            line.find("NavMeshHandler") != std::string_view::npos)
            std::fprintf(stderr, "bake-navmesh: %.*s\n", static_cast<int>(line.size()), line.data());
    });

    // The game's boot, as far as scene loading needs it: clips (content names them), types,
    // templates, animation controllers, physics and navigation.
    engine::AudioSystem audio(std::make_unique<engine::NullAudioDevice>());
    if (fs::is_directory(content / "sounds")) audio.clips().LoadDirectory((content / "sounds").string());
    engine::TypeRegistry& registry = engine::TypeRegistry::Global();
    RegisterGameTypes(registry);
    registry.SetSoundCatalog([&audio](std::string_view name) { return audio.clips().Find(name) != nullptr; });
    engine::TemplateLibrary library(content, registry);
    engine::TemplateLibrary::SetCurrent(&library);
    engine::AnimatorControllerLibrary animations(content);
    engine::AnimatorControllerLibrary::SetCurrent(&animations);
    animations.LoadFolder("Animation");

    int status = 0;
    {
        engine::Runtime runtime;
        engine::Runtime::SetCurrent(&runtime);
        runtime.SetDeterministic(true);
        engine::PhysicsSystem physics(runtime);
        engine::NavWorldSettings settings;
        settings.cacheDirectory = out;
        engine::NavigationSystem navigation(runtime, settings);
        engine::NavigationWorld::ForgetRememberedBuilds(); // every mesh is built and written here
        if (!engine::ContentProject::Install(runtime, library) || runtime.scenes().empty()) {
            std::fprintf(stderr, "bake-navmesh: the content in %s has no usable scene list\n", content.string().c_str());
            status = 1;
        } else {
            for (int i = 0; i < static_cast<int>(runtime.scenes().size()); ++i)
                if (!runtime.LoadScene(i)) {
                    std::fprintf(stderr, "bake-navmesh: scene %d did not load\n", i);
                    status = 1;
                }
        }
        engine::Runtime::SetCurrent(nullptr);
    }
    registry.SetSoundCatalog({});
    engine::AnimatorControllerLibrary::SetCurrent(nullptr);
    engine::TemplateLibrary::SetCurrent(nullptr);
    engine::Log::SetSink({});
    const int written = CountMeshFiles(out);
    if (status == 0 && written == 0) {
        std::fprintf(stderr, "bake-navmesh: no scene of %s has navigation meshes\n", content.string().c_str());
        status = 1;
    }
    std::printf("bake-navmesh: %d mesh files in %s\n", written, out.string().c_str());
    return status;
}
