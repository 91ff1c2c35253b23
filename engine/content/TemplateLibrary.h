#pragma once
// Templates and scenes by resource path ("Prefabs/SinglePlayer/XpObj" is the file
// <content>/Prefabs/SinglePlayer/XpObj.json), loaded on first use and cached. A file that fails to
// load logs one error naming the file, the JSON location and the reason; it is remembered as failed
// and never instantiated.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/Template.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "math/Types.h"

namespace engine {

class TypeRegistry;
class GameObject;
class Runtime;
class DecodeContext;

class TemplateEntry {
public:
    enum class State { Loading, Ready, Failed };
    std::string path;
    State state = State::Loading;
    std::unique_ptr<Template> content;
    std::string error;
};

class TemplateLibrary {
public:
    explicit TemplateLibrary(std::filesystem::path contentRoot);
    TemplateLibrary(std::filesystem::path contentRoot, const TypeRegistry& registry);
    ~TemplateLibrary();

    // The library that content references and game code resolve against.
    static TemplateLibrary* Current();
    static void SetCurrent(TemplateLibrary* library);

    const std::filesystem::path& contentRoot() const { return root_; }
    const TypeRegistry& registry() const { return registry_; }

    // The template at the resource path, loaded once; nullptr (the error logged once) on failure.
    const Template* Load(std::string_view resourcePath);
    // Loads (or replaces) a template from JSON text under a resource path, as if read from its file.
    const Template* LoadFromText(std::string_view resourcePath, std::string_view json);
    // Loads a scene file: {"objects": [node, ...]}, once; nullptr (the error logged once) on failure.
    const Template* LoadScene(std::string_view resourcePath);

    // Instantiates the template as a root (or under `parent`) at its authored pose; nullptr when it
    // cannot be loaded.
    GameObject* Instantiate(std::string_view resourcePath, GameObject* parent = nullptr);
    // Instantiates with the root placed at a world position and rotation.
    GameObject* Instantiate(std::string_view resourcePath, Vec3 position, Quat rotation, GameObject* parent = nullptr);
    // The same for a template in hand (one of this library's).
    GameObject* Instantiate(const Template& t, GameObject* parent = nullptr);
    GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent = nullptr);

    // Instances made ahead of need (a level about to be played prepares what it will create in
    // play): built now under an inactive holder in the current runtime, so that none of their hooks
    // runs, and handed out first by Instantiate, which wakes each as a new instance would start
    // (parented, posed, then created and enabled). Instances lost with their scene are skipped.
    void Prepare(const Template* t, int count);
    size_t PreparedCount(const Template* t) const;

    // The error of the last failed load ("" when none failed).
    const std::string& lastError() const { return lastError_; }
    // Loads that failed and were logged (a failure inside another load counts once, as that one's).
    uint64_t failureCount() const { return failures_; }
    // Forgets every cached template (content reload). Outstanding TemplateRefs become stale.
    void Clear();

    // Entry for a reference met while decoding other content (its template may still be loading
    // when templates refer to each other).
    const TemplateEntry* Require(std::string_view resourcePath, DecodeContext& ctx);

    // "<root>/<path>.json", or an empty path when the resource path is malformed (empty, absolute,
    // with "..", backslashes or control characters): content cannot reach outside its folder.
    std::filesystem::path FileFor(std::string_view resourcePath) const;
    static bool ValidResourcePath(std::string_view resourcePath);

private:
    TemplateEntry& Entry(std::string_view resourcePath);
    GameObject* TakePrepared(const Template& t, GameObject* parent, const Vec3* position, const Quat* rotation);
    const Template* LoadEntry(TemplateEntry& entry, bool scene, const std::string* text);
    void Fail(TemplateEntry& entry, std::string error);

    std::filesystem::path root_;
    const TypeRegistry& registry_;
    std::map<std::string, std::unique_ptr<TemplateEntry>, std::less<>> entries_;
    std::string lastError_;
    uint64_t failures_ = 0;
    // Templates loading inside one another (a template naming a template naming ...).
    static constexpr int kMaxTemplateChain = 32;
    int depth_ = 0; // nesting of loads in progress
    std::map<const Template*, std::vector<Handle<GameObject>>> prepared_;
    Handle<GameObject> preparedHolder_;
};

} // namespace engine
