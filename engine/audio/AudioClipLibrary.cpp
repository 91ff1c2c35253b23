/*
 * Turns sound definitions in JSON into synthesized clips and keeps them in clips_ by name.
 * LoadFile reads one file and goes through LoadDefinition, which parses, synthesizes and adds;
 * LoadDirectory does the same steps in separate passes so that only synthesis runs in parallel.
 * Clips are shared pointers, so one that Find returned outlives its replacement or removal here.
 */
#include "audio/AudioClipLibrary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "audio/ClipSynthesizer.h"
#include "audio/SoundDefinitionParser.h"
#include "core/Log.h"
#include "core/ParallelFor.h"
#include "core/TextFile.h"

namespace engine {

namespace fs = std::filesystem;

bool AudioClipLibrary::LoadDefinition(std::string_view name, std::string_view json, std::string_view source) {
    SoundDefinition def;
    std::string error;
    // A failed parse adds nothing, so a clip already stored under this name stays.
    if (!SoundDefinitionParser::Parse(json, source, def, error)) {
        Log::ErrorF("Sound definition {}", error);
        return false;
    }
    Add(ClipSynthesizer::Synthesize(def, std::string(name)));
    return true;
}

bool AudioClipLibrary::LoadFile(const std::string& path) {
    const std::optional<std::string> text = ReadTextFile(path);
    if (!text) {
        Log::ErrorF("Sound definition {}: cannot be read", path);
        return false;
    }
    return LoadDefinition(fs::path(path).stem().string(), *text, path);
}

int AudioClipLibrary::LoadDirectory(const std::string& directory) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(directory, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) {
        Log::ErrorF("Sound definitions: cannot list {}: {}", directory, ec.message());
        return 0;
    }
    std::sort(files.begin(), files.end());
    // Read and parse in order (errors name their file), synthesize side by side, add in order.
    struct Pending {
        SoundDefinition definition;
        std::string name;
        std::shared_ptr<AudioClip> clip;
    };
    std::vector<Pending> pending;
    for (const fs::path& f : files) {
        const std::optional<std::string> text = ReadTextFile(f.string());
        if (!text) {
            Log::ErrorF("Sound definition {}: cannot be read", f.string());
            continue;
        }
        Pending p;
        std::string error;
        if (!SoundDefinitionParser::Parse(*text, f.string(), p.definition, error)) {
            Log::ErrorF("Sound definition {}", error);
            continue;
        }
        p.name = f.stem().string();
        pending.push_back(std::move(p));
    }
    // Each job writes only its own element and pending is not resized meanwhile, so the jobs need
    // no lock. The next loop moves the clips out, so every job must be finished when ParallelFor
    // returns.
    ParallelFor(pending.size(), [&](size_t i) { pending[i].clip = ClipSynthesizer::Synthesize(pending[i].definition, pending[i].name); });
    // clips_ has no lock, so the clips are added from this thread alone.
    for (Pending& p : pending) Add(std::move(p.clip));
    return static_cast<int>(pending.size());
}

void AudioClipLibrary::Add(std::shared_ptr<const AudioClip> clip) {
    if (!clip) return;
    std::string name = clip->name();
    // A clip of the same name is replaced; voices playing the old one hold their own reference to
    // it.
    clips_[std::move(name)] = std::move(clip);
}

std::shared_ptr<const AudioClip> AudioClipLibrary::Find(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

} // namespace engine
