/*
 * Runs a content folder through the engine's own loaders and then through the level rules of
 * LevelContentChecks, without starting a game. Problems are not collected from return values:
 * loaders and checks write them to the engine log, and the report takes the growth of the log's
 * error count. Sounds are loaded before anything that may name a clip, and scenes before the other
 * template folders. The registry belongs to the caller and holds a sound lookup only while the
 * validation runs.
 */
#include "ContentValidator.h"
#include "LevelContentChecks.h"

#include <algorithm>
#include <set>
#include <vector>

#include "animation/AnimatorControllerLibrary.h"
#include "audio/AudioClipLibrary.h"
#include "content/ContentProject.h"
#include "content/TemplateLibrary.h"
#include "content/TypeRegistry.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "core/TextFile.h"
#include "services/ProductSettings.h"

namespace {

// Content folders that hold something other than templates.
constexpr const char* kNonTemplateFolders[] = {"Scenes", "sounds", "Settings", "Levels", "Animation"};

// Resource paths of the .json files under root/folder, sorted so reports read the same each run.
std::vector<std::string> JsonFilesUnder(const std::filesystem::path& root, const char* folder) {
    // Turns content/sounds/laser.json into "sounds/laser": relative to the root, without extension
    // and with forward slashes. A folder that does not exist gives an empty list, not an error.
    std::vector<std::string> paths;
    std::error_code ec;
    const std::filesystem::path base = root / folder;
    if (!std::filesystem::is_directory(base, ec)) return paths;
    // The error code overloads keep the walk from throwing; an error while stepping ends it with
    // the paths found so far.
    for (auto it = std::filesystem::recursive_directory_iterator(base, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
        // A folder or FIFO named like a content file is reported by the loader, not skipped.
        if (it->path().extension() != ".json") continue;
        std::filesystem::path relative = std::filesystem::relative(it->path(), root).replace_extension();
        paths.push_back(relative.generic_string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The product settings: a settings object whose values can all be used as they are.
void CheckProductSettings(const std::filesystem::path& contentRoot) {
    const std::filesystem::path file = contentRoot / ProductSettings::kFile;
    std::string why;
    const std::optional<std::string> text = engine::ReadTextFile(file, &why, 64 * 1024);
    if (!text) {
        // The settings file is optional: a missing one is accepted silently, while one that exists
        // but cannot be read is an error.
        if (!engine::IsMissingFileReason(why)) engine::Log::ErrorF("{} {}", file.string(), why);
        return;
    }
    ProductSettings settings;
    if (!ProductSettings::Parse(*text, settings, why)) {
        engine::Log::ErrorF("{}: {}", file.string(), why);
        return;
    }
    // Parsing alone is not enough. Any text returned by Sanitize is logged as an error too, so
    // values it objects to fail the validation.
    if (const std::string cleared = settings.Sanitize(); !cleared.empty())
        engine::Log::ErrorF("{}: {}", file.string(), cleared);
}

} // namespace

ValidationReport ValidateContent(const std::filesystem::path& contentRoot, engine::TypeRegistry& registry) {
    ValidationReport report;
    // The log's counter runs for the whole process, so only the difference counts: 3 before and 5
    // after gives 2 errors.
    const uint64_t errorsBefore = engine::Log::ErrorCount();

    // Sounds first, so templates naming clips are checked against what exists.
    engine::AudioClipLibrary clips;
    const std::vector<std::string> sounds = JsonFilesUnder(contentRoot, "sounds");
    report.files += static_cast<int>(sounds.size());
    if (!sounds.empty()) clips.LoadDirectory((contentRoot / "sounds").string());
    // The lookup refers to the local clips, so it must be taken out of the registry before this
    // function returns.
    registry.SetSoundCatalog([&clips](std::string_view name) { return clips.Find(name) != nullptr; });

    engine::TemplateLibrary library(contentRoot, registry);
    // Stands for the layers file and the scene list, counted whether or not they load.
    report.files += 2;
    engine::ContentProject::LoadLayers(contentRoot);
    std::vector<engine::SceneInfo> scenes;
    if (engine::ContentProject::LoadSceneList(contentRoot, scenes)) {
        for (const engine::SceneInfo& scene : scenes) {
            ++report.files;
            const std::string file = (contentRoot / (scene.path + ".json")).string();
            const engine::Template* t = library.LoadScene(scene.path);
            // A scene that did not load has no nodes to check; the loop goes on so that one run
            // covers the other scenes too.
            if (!t) continue;
            CheckRooms(*t, file);
            if (scene.buildIndex == 0) CheckWorldMap(*t, file, contentRoot, registry, scenes.size());
        }
    }
    // Every other folder holds templates (Prefabs/, Perks/, ...).
    std::error_code ec;
    std::vector<std::string> folders;
    for (const auto& folder : std::filesystem::directory_iterator(contentRoot, ec)) {
        const std::string name = folder.path().filename().string();
        // A new content folder that holds something other than templates must be added to
        // kNonTemplateFolders, or its JSON files are loaded as templates here.
        if (folder.is_directory() &&
            std::find(std::begin(kNonTemplateFolders), std::end(kNonTemplateFolders), name) == std::end(kNonTemplateFolders))
            folders.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    for (const std::string& name : folders) {
        for (const std::string& path : JsonFilesUnder(contentRoot, name.c_str())) {
            ++report.files;
            library.Load(path);
        }
    }
    engine::AnimatorControllerLibrary animations(contentRoot);
    for (const std::string& path : JsonFilesUnder(contentRoot, "Animation")) {
        ++report.files;
        animations.Load(path);
    }
    ++report.files;
    // The returned count is left unused because the errors are already in the log's counter;
    // adding it would count them twice.
    CheckLevels(contentRoot, registry);
    CheckProductSettings(contentRoot);
    registry.SetSoundCatalog({});
    report.errors = static_cast<int>(engine::Log::ErrorCount() - errorsBefore);
    return report;
}
