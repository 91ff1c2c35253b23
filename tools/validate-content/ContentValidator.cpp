#include "ContentValidator.h"
#include "LevelContentChecks.h"

#include <algorithm>
#include <set>
#include <vector>

#include "audio/AudioClipLibrary.h"
#include "content/ContentProject.h"
#include "content/TemplateLibrary.h"
#include "content/TypeRegistry.h"
#include "core/Log.h"
#include "core/Runtime.h"

namespace {

// Resource paths of the .json files under root/folder, sorted so reports read the same each run.
std::vector<std::string> JsonFilesUnder(const std::filesystem::path& root, const char* folder) {
    std::vector<std::string> paths;
    std::error_code ec;
    const std::filesystem::path base = root / folder;
    if (!std::filesystem::is_directory(base, ec)) return paths;
    for (auto it = std::filesystem::recursive_directory_iterator(base, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        std::filesystem::path relative = std::filesystem::relative(it->path(), root).replace_extension();
        paths.push_back(relative.generic_string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

ValidationReport ValidateContent(const std::filesystem::path& contentRoot, engine::TypeRegistry& registry) {
    ValidationReport report;
    const uint64_t errorsBefore = engine::Log::ErrorCount();

    // Sounds first, so templates naming clips are checked against what exists.
    engine::AudioClipLibrary clips;
    const std::vector<std::string> sounds = JsonFilesUnder(contentRoot, "sounds");
    report.files += static_cast<int>(sounds.size());
    if (!sounds.empty()) clips.LoadDirectory((contentRoot / "sounds").string());
    registry.SetSoundCatalog([&clips](std::string_view name) { return clips.Find(name) != nullptr; });

    engine::TemplateLibrary library(contentRoot, registry);
    report.files += 2;
    engine::ContentProject::LoadLayers(contentRoot);
    std::vector<engine::SceneInfo> scenes;
    if (engine::ContentProject::LoadSceneList(contentRoot, scenes)) {
        for (const engine::SceneInfo& scene : scenes) {
            ++report.files;
            if (const engine::Template* t = library.LoadScene(scene.path))
                CheckRooms(*t, (contentRoot / (scene.path + ".json")).string());
        }
    }
    for (const std::string& path : JsonFilesUnder(contentRoot, "Prefabs")) {
        ++report.files;
        library.Load(path);
    }
    ++report.files;
    CheckLevels(contentRoot, registry);
    registry.SetSoundCatalog({});
    report.errors = static_cast<int>(engine::Log::ErrorCount() - errorsBefore);
    return report;
}
