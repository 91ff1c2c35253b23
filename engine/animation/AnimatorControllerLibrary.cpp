/*
 * Turns controller resource paths into parsed definitions, kept by path in entries_. Load answers
 * from that map first; on a miss it reads the JSON below root_ and hands it to Store, which
 * LoadFromText also uses with its caller's text. A failure is stored as an entry with a null
 * definition, so later loads return null with no new read or log line. LoadFolder finds files and
 * runs each through Load.
 */
#include "animation/AnimatorControllerLibrary.h"

#include <algorithm>
#include <vector>

#include "core/Log.h"
#include "core/TextFile.h"

namespace engine {

namespace {
// Not owned: whoever sets it must clear it before destroying the library.
AnimatorControllerLibrary* g_current = nullptr;

// Content may not reach outside its folder.
bool SafePath(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos) return false;
    if (p.find("..") != std::string_view::npos) return false;
    for (char c : p)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}
} // namespace

AnimatorControllerLibrary::AnimatorControllerLibrary(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}

AnimatorControllerLibrary* AnimatorControllerLibrary::Current() { return g_current; }
void AnimatorControllerLibrary::SetCurrent(AnimatorControllerLibrary* library) { g_current = library; }

const AnimatorControllerDef* AnimatorControllerLibrary::Load(std::string_view resourcePath) {
    if (auto it = entries_.find(resourcePath); it != entries_.end()) return it->second.def.get();
    const std::string file = (root_ / (std::string(resourcePath) + ".json")).string();
    if (!SafePath(resourcePath)) {
        Log::ErrorF("animation controller '{}': not a content path", resourcePath);
        entries_[std::string(resourcePath)] = {};
        return nullptr;
    }
    std::string why;
    const std::optional<std::string> text = ReadTextFile(file, &why);
    if (!text) {
        Log::ErrorF("{}: /: the animation controller {}", file, IsMissingFileReason(why) ? "is missing (no such file)" : why);
        entries_[std::string(resourcePath)] = {};
        return nullptr;
    }
    return Store(resourcePath, *text, file);
}

int AnimatorControllerLibrary::LoadFolder(std::string_view folder) {
    std::error_code ec;
    std::vector<std::string> paths;
    // An error ends the walk, and files found by then still load. Paths become relative to root_,
    // with forward slashes and no extension, the form Load uses as its key.
    for (std::filesystem::recursive_directory_iterator it(root_ / std::string(folder), ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json")
            paths.push_back(std::filesystem::relative(it->path(), root_).replace_extension().generic_string());
    // Directory order is unspecified; sorting makes the order of loads and error lines repeatable.
    std::sort(paths.begin(), paths.end());
    int loaded = 0;
    for (const std::string& path : paths) loaded += Load(path) != nullptr;
    return loaded;
}

const AnimatorControllerDef* AnimatorControllerLibrary::LoadFromText(std::string_view resourcePath, std::string_view json) {
    return Store(resourcePath, json, std::string(resourcePath));
}

const AnimatorControllerDef* AnimatorControllerLibrary::Store(std::string_view resourcePath, std::string_view json,
                                                              const std::string& file) {
    auto def = std::make_unique<AnimatorControllerDef>();
    def->name = std::string(resourcePath);
    std::string error;
    Entry& entry = entries_[std::string(resourcePath)];
    // The old definition is retired before parsing, so if the new text fails, pointers already
    // handed out stay valid while Load returns null for this path.
    if (entry.def) retired_.push_back(std::move(entry.def));
    if (!AnimatorControllerDef::Parse(json, *def, error)) {
        Log::ErrorF("{}: {}", file, error);
        entry.def.reset();
        return nullptr;
    }
    entry.def = std::move(def);
    return entry.def.get();
}

} // namespace engine
