#pragma once
// The clips of the game by name. Definition files are synthesised when loaded; a clip's name is its
// file name without the extension ("content/sounds/shot.json" is "shot"). A bad file logs one error
// naming the file and the key and is skipped; the rest still load.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "audio/AudioClip.h"

namespace engine {

class AudioClipLibrary {
public:
    // Loads one definition file; false (after logging why) when it cannot be used.
    bool LoadFile(const std::string& path);
    // Loads every .json file of a directory, in name order; returns how many loaded.
    int LoadDirectory(const std::string& directory);
    // Synthesises a definition given as text; `source` names it in errors.
    bool LoadDefinition(std::string_view name, std::string_view json, std::string_view source);

    void Add(std::shared_ptr<const AudioClip> clip);
    // Null when there is no clip of that name (content decides whether that is an error).
    std::shared_ptr<const AudioClip> Find(std::string_view name) const;
    size_t size() const { return clips_.size(); }
    // Calls f(name, clip) for every clip, in name order.
    template <typename F> void ForEach(F&& f) const {
        for (const auto& [name, clip] : clips_) f(name, clip);
    }
    void Clear() { clips_.clear(); }

private:
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
};

} // namespace engine
