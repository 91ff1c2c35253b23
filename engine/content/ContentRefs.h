#pragma once
// Field types that refer to other content: templates by resource path and sound clips by name.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Template;
class TemplateEntry;
class DecodeContext;
bool DecodeTemplateRef(const nlohmann::json& j, class TemplateRef& out, DecodeContext& ctx);

// A template named by its resource path ("Prefabs/SinglePlayer/XpObj"). Loading the referring
// content checks that the template exists; the template itself is reached through Get().
class TemplateRef {
public:
    TemplateRef() = default;
    const std::string& path() const { return path_; }
    bool empty() const { return path_.empty(); }
    // The loaded template, or nullptr when empty or the template failed to load.
    const Template* Get() const;

private:
    friend bool DecodeTemplateRef(const nlohmann::json&, TemplateRef&, DecodeContext&);
    std::string path_;
    const TemplateEntry* entry_ = nullptr; // stable: entries live as long as their library
};

// A sound clip by name; content loading checks the name against the known clips when the audio
// catalogue has been registered.
struct SoundRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const SoundRef&) const = default;
};

} // namespace engine
