/*
 * Loads the layer names and the scene list from JSON under the content root and connects a runtime
 * to the template library that holds the scenes. Both loaders check a whole document before they
 * hand over a result, and log a failure as file, JSON location and reason. Install runs them, then
 * registers two callbacks, one that reads a scene ahead of its switch and one that builds its
 * objects; the two share the path of a scene that failed to read.
 */
#include "content/ContentProject.h"

#include <memory>
#include <set>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "content/TemplateLibrary.h"
#include "core/JsonText.h"
#include "core/LayerNames.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "core/TextFile.h"

namespace engine {
namespace {

bool ReadJson(const std::filesystem::path& file, nlohmann::json& out) {
    std::string why;
    if (ReadJsonFile(file, out, why)) return true;
    Log::ErrorF("{}: /: {}", file.string(), IsMissingFileReason(why) ? std::string("missing file") : why);
    return false;
}

} // namespace

bool ContentProject::LoadLayers(const std::filesystem::path& contentRoot) {
    const std::filesystem::path file = contentRoot / "Settings" / "Layers.json";
    nlohmann::json doc;
    if (!ReadJson(file, doc)) return false;
    const auto layers = doc.is_object() ? doc.find("layers") : doc.end();
    if (!doc.is_object() || layers == doc.end() || !layers->is_array()) {
        Log::ErrorF("{}: /layers: expected an array of layer names", file.string());
        return false;
    }
    // Checked before the loop, since i indexes an array of exactly kCount names; a shorter list
    // leaves the remaining names empty.
    if (layers->size() > LayerNames::kCount) {
        Log::ErrorF("{}: /layers: {} names given; there are {} layers", file.string(), layers->size(),
                    LayerNames::kCount);
        return false;
    }
    std::array<std::string, LayerNames::kCount> names;
    std::set<std::string> seen;
    for (size_t i = 0; i < layers->size(); ++i) {
        const nlohmann::json& name = (*layers)[i];
        if (!name.is_string()) {
            Log::ErrorF("{}: /layers/{}: expected a layer name", file.string(), i);
            return false;
        }
        names[i] = name.get<std::string>();
        // Empty names skip the duplicate check, so several layers may stay unnamed: ["A", "", ""]
        // passes, while ["A", "A"] fails at /layers/1.
        if (!names[i].empty() && !seen.insert(names[i]).second) {
            Log::ErrorF("{}: /layers/{}: layer name '{}' is used twice", file.string(), i, names[i]);
            return false;
        }
    }
    LayerNames::Set(names);
    return true;
}

bool ContentProject::LoadSceneList(const std::filesystem::path& contentRoot, std::vector<SceneInfo>& out) {
    const std::filesystem::path file = contentRoot / "Scenes" / "scenes.json";
    nlohmann::json doc;
    if (!ReadJson(file, doc)) return false;
    const auto scenes = doc.is_object() ? doc.find("scenes") : doc.end();
    if (!doc.is_object() || scenes == doc.end() || !scenes->is_array()) {
        Log::ErrorF("{}: /scenes: expected an array of scene resource paths", file.string());
        return false;
    }
    if (scenes->empty()) {
        Log::ErrorF("{}: /scenes: the list is empty; scene 0 is the one the game starts in", file.string());
        return false;
    }
    std::vector<SceneInfo> list;
    for (size_t i = 0; i < scenes->size(); ++i) {
        const nlohmann::json& path = (*scenes)[i];
        if (!path.is_string() || !TemplateLibrary::ValidResourcePath(path.get<std::string>())) {
            Log::ErrorF("{}: /scenes/{}: expected a scene resource path", file.string(), i);
            return false;
        }
        SceneInfo info;
        info.buildIndex = static_cast<int>(i);
        info.path = path.get<std::string>();
        // "Scenes/Boot" has its last slash at index 6 and gives the name "Boot"; a path with no
        // slash is its own name.
        const size_t slash = info.path.rfind('/');
        info.name = slash == std::string::npos ? info.path : info.path.substr(slash + 1);
        list.push_back(std::move(info));
    }
    out = std::move(list);
    return true;
}

bool ContentProject::Install(Runtime& runtime, TemplateLibrary& library) {
    bool ok = LoadLayers(library.contentRoot());
    std::vector<SceneInfo> scenes;
    // The call stands left of && so that the scene list is read, and its errors logged, even when
    // the layers failed.
    ok = LoadSceneList(library.contentRoot(), scenes) && ok;
    // After a failed read the list is empty and is still handed over; the caller learns of the
    // failure through the return value.
    runtime.SetScenes(std::move(scenes));
    // A scene is read when its load is asked for (parsed once and kept), so the frame that switches
    // scenes only builds its objects. A file that failed then is not read again by that load: its
    // error was logged once.
    auto failedRead = std::make_shared<std::string>();
    // Both callbacks hold the library by reference, so it must outlive their use by the runtime.
    runtime.SetScenePreparer([&library, failedRead](const SceneInfo& info) {
        *failedRead = library.LoadScene(info.path) ? std::string() : info.path;
    });
    runtime.SetSceneLoader([&library, failedRead](Runtime& rt, const SceneInfo& info) {
        const bool readFailed = *failedRead == info.path;
        // Cleared so that a failed read counts for one load only; a later load without a new
        // prepare asks the library again.
        failedRead->clear();
        const Template* scene = readFailed ? nullptr : library.LoadScene(info.path);
        if (!scene) return false;
        std::vector<GameObject*> roots;
        scene->InstantiateAll(rt, roots);
        return true;
    });
    return ok;
}

} // namespace engine
