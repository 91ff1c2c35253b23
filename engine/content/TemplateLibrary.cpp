/*
 * Finds, loads and caches templates and scenes by resource path, and makes objects from them.
 * Load, LoadScene and Require look in entries_ first and go to LoadEntry when they need a file
 * read; LoadEntry reads the text, parses the JSON and hands it to a TemplateParser. That parser
 * can call Require on the same library, so loads nest, and depth_ counts the nesting. The outcome
 * stays in the entry as its state, content and error, and later calls answer from it. Instantiate
 * takes an object made by Prepare when there is one and otherwise builds a new one in the current
 * Runtime.
 */
#include "content/TemplateLibrary.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "content/ContentRefs.h"
#include "content/DecodeContext.h"
#include "content/FieldCodec.h"
#include "content/TemplateParser.h"
#include "content/TypeRegistry.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "core/JsonText.h"
#include "core/TextFile.h"

namespace engine {
namespace {

// Not owned. It is null until SetCurrent is called, and a TemplateRef without an entry then
// resolves to nullptr.
TemplateLibrary* g_current = nullptr;

} // namespace

// A ref bound to an entry reads the entry's state on each call, so one decoded while its template
// was still loading starts to return it once that load ends. An unbound ref goes by path through
// the current library, which may load the file here.
const Template* TemplateRef::Get() const {
    if (entry_) return entry_->state == TemplateEntry::State::Ready ? entry_->content.get() : nullptr;
    if (path_.empty()) return nullptr;
    TemplateLibrary* library = TemplateLibrary::Current();
    return library ? library->Load(path_) : nullptr;
}

// Builds the ref aside and moves it to out only on success, so a failed decode leaves out as it
// was. With a library in the context the template is loaded now, and a missing file fails the
// content that names it. An entry still in the Loading state is accepted, which lets two templates
// refer to each other.
bool DecodeTemplateRef(const nlohmann::json& j, TemplateRef& out, DecodeContext& ctx) {
    if (!j.is_string()) return FieldCodec::Expected(j, "a template resource path", ctx);
    TemplateRef ref;
    ref.path_ = j.get<std::string>();
    if (!ref.path_.empty() && ctx.library()) {
        ref.entry_ = ctx.library()->Require(ref.path_, ctx);
        if (!ref.entry_) return false;
    }
    out = std::move(ref);
    return true;
}

TemplateLibrary::TemplateLibrary(std::filesystem::path contentRoot)
    : TemplateLibrary(std::move(contentRoot), TypeRegistry::Global()) {}

TemplateLibrary::TemplateLibrary(std::filesystem::path contentRoot, const TypeRegistry& registry)
    : root_(std::move(contentRoot)), registry_(registry) {}

TemplateLibrary::~TemplateLibrary() {
    // Another library may have been made current since, and that one must stay.
    if (g_current == this) g_current = nullptr;
}

TemplateLibrary* TemplateLibrary::Current() { return g_current; }
void TemplateLibrary::SetCurrent(TemplateLibrary* library) { g_current = library; }

bool TemplateLibrary::ValidResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    // The cast keeps bytes of 0x80 and above, as in UTF-8 names, from comparing as negative where
    // char is signed and being refused as control characters.
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':') return false;
    size_t start = 0;
    // Checks one segment per pass: "a//b" fails on its empty second segment and "a/../b" on "..",
    // while "a/b.c" passes.
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string_view segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::filesystem::path TemplateLibrary::FileFor(std::string_view resourcePath) const {
    if (!ValidResourcePath(resourcePath)) return {};
    // The extension is appended as text, so a dot in the name is kept: "Maps/v1.2" becomes
    // "Maps/v1.2.json".
    return root_ / (std::string(resourcePath) + ".json");
}

// Finds or adds the entry for a path. Entries live on the heap behind unique_ptr, so the reference
// returned stays good while nested loads add more entries to the map.
TemplateEntry& TemplateLibrary::Entry(std::string_view resourcePath) {
    auto it = entries_.find(resourcePath);
    if (it != entries_.end()) return *it->second;
    auto entry = std::make_unique<TemplateEntry>();
    entry->path = std::string(resourcePath);
    TemplateEntry& ref = *entry;
    entries_.emplace(entry->path, std::move(entry));
    ref.state = TemplateEntry::State::Failed; // until LoadEntry runs
    ref.error = "not loaded";
    return ref;
}

// Records a failure and drops any content the entry held. depth_ is 1 only in the outermost load;
// a nested failure reaches the log through the error that Require passes to the outer context.
void TemplateLibrary::Fail(TemplateEntry& entry, std::string error) {
    entry.state = TemplateEntry::State::Failed;
    entry.content.reset();
    entry.error = std::move(error);
    lastError_ = entry.error;
    // A template that fails while another one loads is reported inside that one's error.
    if (depth_ == 1) {
        Log::Error(entry.error);
        ++failures_;
    }
}

const Template* TemplateLibrary::LoadEntry(TemplateEntry& entry, bool scene, const std::string* text) {
    // Lowers depth_ again on every return path below. Fail reads depth_, so it must be called
    // while this guard exists.
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth(depth_);
    // The path is checked even when the text is supplied by the caller, so LoadFromText obeys the
    // same naming rules as a file.
    const std::filesystem::path file = FileFor(entry.path);
    const std::string shown = file.empty() ? entry.path : file.string();
    if (file.empty()) {
        Fail(entry, fmt::format("{}: /: '{}' is not a valid resource path", shown, entry.path));
        return nullptr;
    }
    std::string data;
    const char* kind = scene ? "scene" : "template";
    if (text) {
        data = *text;
    } else {
        std::string why;
        std::optional<std::string> read = ReadTextFile(file, &why);
        if (!read) {
            Fail(entry, IsMissingFileReason(why) ? fmt::format("{}: /: missing {} (no such file)", shown, kind)
                                                 : fmt::format("{}: /: the {} file {}", shown, kind, why));
            return nullptr;
        }
        data = std::move(*read);
    }
    nlohmann::json doc;
    if (std::string why; !ParseJsonText(data, doc, why)) {
        Fail(entry, fmt::format("{}: /: {}", shown, why));
        return nullptr;
    }
    // Templates copy the templates they name while they load; a chain of them is bounded like the
    // nesting inside one file.
    if (depth_ > kMaxTemplateChain) {
        // With a limit of 32, the 33rd load inside the others stops here, before its own parse
        // could start another.
        Fail(entry, fmt::format("{}: /: templates name each other more than {} deep", shown, kMaxTemplateChain));
        return nullptr;
    }

    // Set before parsing, so that a reference back to this path finds a Loading entry and does not
    // start the same load again.
    entry.state = TemplateEntry::State::Loading;
    // Kept out of the entry until the parse succeeds, so a half-built tree is never published.
    auto content = std::make_unique<Template>();
    DecodeContext ctx(shown, registry_, this);
    TemplateParser parser(ctx, this);
    const bool ok = scene ? parser.ParseScene(doc, *content) : parser.ParseTemplate(doc, *content);
    if (!ok) {
        Fail(entry, ctx.error());
        return nullptr;
    }
    content->path_ = entry.path;
    entry.content = std::move(content);
    entry.state = TemplateEntry::State::Ready;
    entry.error.clear();
    return entry.content.get();
}

// Any existing entry settles the answer: a Failed one is not retried, and a Loading one gives
// nullptr.
const Template* TemplateLibrary::Load(std::string_view resourcePath) {
    auto it = entries_.find(resourcePath);
    if (it != entries_.end()) {
        const TemplateEntry& e = *it->second;
        return e.state == TemplateEntry::State::Ready ? e.content.get() : nullptr;
    }
    return LoadEntry(Entry(resourcePath), false, nullptr);
}

// Skips the cache check, so an entry that is already Ready or Failed is loaded again from the
// given text. If that fails, the earlier content is gone too.
const Template* TemplateLibrary::LoadFromText(std::string_view resourcePath, std::string_view json) {
    const std::string text(json);
    return LoadEntry(Entry(resourcePath), false, &text);
}

const Template* TemplateLibrary::LoadScene(std::string_view resourcePath) {
    auto it = entries_.find(resourcePath);
    if (it != entries_.end() && it->second->state == TemplateEntry::State::Ready) return it->second->content.get();
    // A scene that failed was said once and is not read again (as a template that failed is not).
    if (it != entries_.end() && it->second->state == TemplateEntry::State::Failed) return nullptr;
    return LoadEntry(Entry(resourcePath), true, nullptr);
}

const TemplateEntry* TemplateLibrary::Require(std::string_view resourcePath, DecodeContext& ctx) {
    auto it = entries_.find(resourcePath);
    if (it == entries_.end()) {
        // The result can be ignored because the entry's state, read below, tells success from
        // failure.
        LoadEntry(Entry(resourcePath), false, nullptr);
        it = entries_.find(resourcePath);
    }
    const TemplateEntry& entry = *it->second;
    if (entry.state == TemplateEntry::State::Failed) {
        ctx.Fail(fmt::format("template '{}' cannot be loaded: {}", resourcePath, entry.error));
        return nullptr;
    }
    // The entry is Ready or Loading here. A caller that needs the content must check for Loading,
    // as ParseNode does before copying.
    return &entry;
}

GameObject* TemplateLibrary::Instantiate(std::string_view resourcePath, GameObject* parent) {
    const Template* t = Load(resourcePath);
    return t ? Instantiate(*t, parent) : nullptr;
}

GameObject* TemplateLibrary::Instantiate(std::string_view resourcePath, Vec3 position, Quat rotation,
                                         GameObject* parent) {
    const Template* t = Load(resourcePath);
    return t ? Instantiate(*t, position, rotation, parent) : nullptr;
}

GameObject* TemplateLibrary::Instantiate(const Template& t, GameObject* parent) {
    Runtime* runtime = Runtime::Current();
    if (!runtime) return nullptr;
    if (GameObject* ready = TakePrepared(t, parent, nullptr, nullptr)) return ready;
    return t.Instantiate(*runtime, parent);
}

GameObject* TemplateLibrary::Instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent) {
    Runtime* runtime = Runtime::Current();
    if (!runtime) return nullptr;
    if (GameObject* ready = TakePrepared(t, parent, &position, &rotation)) return ready;
    // Placed before its hooks run, so OnCreate and OnEnable see the final pose.
    runtime->BeginBuild();
    GameObject* object = t.Instantiate(*runtime, parent);
    if (object) object->transform().SetPositionAndRotation(position, rotation);
    // Called for a null object as well, so that each BeginBuild has its EndBuild.
    runtime->EndBuild(object);
    return object;
}

void TemplateLibrary::Prepare(const Template* t, int count) {
    Runtime* runtime = Runtime::Current();
    if (!t || !runtime || count <= 0) return;
    GameObject* holder = preparedHolder_.Get();
    // A holder that is gone or belongs to another runtime is replaced, since the instances must be
    // built in the current one.
    if (!holder || &holder->runtime() != runtime) {
        holder = runtime->CreateObject("PreparedInstances");
        holder->SetActive(false);
        preparedHolder_ = Handle<GameObject>(holder);
    }
    // Adds to what is already waiting: preparing 3 and then 2 leaves 5 handles.
    std::vector<Handle<GameObject>>& ready = prepared_[t];
    ready.reserve(ready.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        runtime->BeginBuild();
        GameObject* object = t->Instantiate(*runtime, holder);
        runtime->EndBuild(object);
        if (object) ready.emplace_back(object);
    }
}

size_t TemplateLibrary::PreparedCount(const Template* t) const {
    const auto it = prepared_.find(t);
    if (it == prepared_.end()) return 0;
    size_t n = 0;
    // Handles that no longer lead to an object stay in the list until TakePrepared reaches them,
    // so the list's size could be too high.
    for (const Handle<GameObject>& h : it->second) n += h ? 1 : 0;
    return n;
}

// Returns nullptr when nothing usable is left, and the caller then builds a new instance. position
// and rotation are given together or both null.
GameObject* TemplateLibrary::TakePrepared(const Template& t, GameObject* parent, const Vec3* position,
                                          const Quat* rotation) {
    const auto it = prepared_.find(&t);
    if (it == prepared_.end()) return nullptr;
    std::vector<Handle<GameObject>>& ready = it->second;
    // The oldest first, so that instances wake in the order they were made.
    while (!ready.empty()) {
        GameObject* object = ready.front().Get();
        // Removed before the test, so a lost instance is dropped for good. If the first of A, B
        // and C is gone, this call returns B and leaves C.
        ready.erase(ready.begin());
        if (!object || !object->IsAlive()) continue;
        Runtime& runtime = object->runtime();
        // Parent and pose are set inside the build bracket, so the hooks run with both in place.
        runtime.BeginBuild();
        object->SetParent(parent, false);
        if (position) object->transform().SetPositionAndRotation(*position, *rotation);
        runtime.EndBuild(object);
        return object;
    }
    return nullptr;
}

void TemplateLibrary::Clear() {
    // The keys point to templates owned by entries_, so both maps are emptied together; otherwise
    // a new template at a reused address could be matched with old instances.
    prepared_.clear();
    entries_.clear();
    lastError_.clear();
}

} // namespace engine
