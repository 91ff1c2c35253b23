#pragma once
// Animation controllers by resource path ("Animation/Jin" is <content>/Animation/Jin.json), parsed
// on first use and shared by every component that plays them. A bad file logs one error line naming
// the file, the JSON location and the reason, and is remembered as failed.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "animation/AnimatorControllerDef.h"

namespace engine {

class AnimatorControllerLibrary {
public:
    explicit AnimatorControllerLibrary(std::filesystem::path contentRoot);

    // The library controller components resolve their paths against; nullptr when none is set.
    static AnimatorControllerLibrary* Current();
    static void SetCurrent(AnimatorControllerLibrary* library);

    // The controller, loaded once; nullptr (error logged on the first attempt) when it fails.
    const AnimatorControllerDef* Load(std::string_view resourcePath);
    // Loads every controller under <content>/<folder> ahead of need, so that the first object to
    // play one (an enemy appearing mid-fight) parses nothing. Returns how many loaded.
    int LoadFolder(std::string_view folder);
    // Parses `json` as the controller at `resourcePath`, replacing any cached one (tests, tools).
    const AnimatorControllerDef* LoadFromText(std::string_view resourcePath, std::string_view json);

private:
    struct Entry {
        std::unique_ptr<AnimatorControllerDef> def; // null: failed
    };
    const AnimatorControllerDef* Store(std::string_view resourcePath, std::string_view json, const std::string& file);

    std::filesystem::path root_;
    std::map<std::string, Entry, std::less<>> entries_;
    // Replaced controllers stay alive: components may still be playing them.
    std::vector<std::unique_ptr<AnimatorControllerDef>> retired_;
};

} // namespace engine
