#pragma once
// State of one content file being decoded: where in the JSON the decoder is (for error messages),
// the first error met, and the references that can only be bound once the whole file is read.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class GameObject;
class TypeRegistry;
class TemplateLibrary;

// A reference field waiting for its target: `paths` name objects relative to the template root (or,
// in a scene, starting with a root object's name).
struct PendingRef {
    std::vector<std::string> paths;
    std::string pointer; // JSON location, for the error when a path names nothing
    // True when a target object (given its prototype components) can be referred to.
    std::function<bool(const std::vector<Component*>& targetComponents)> accepts;
    // Writes the resolved targets into the field of `object`.
    std::function<void(void* object, const std::vector<GameObject*>& targets)> bind;
};

class DecodeContext {
public:
    DecodeContext(std::string file, const TypeRegistry& registry, TemplateLibrary* library)
        : file_(std::move(file)), registry_(registry), library_(library) {}

    const std::string& file() const { return file_; }
    const TypeRegistry& registry() const { return registry_; }
    TemplateLibrary* library() const { return library_; }

    // Records the first error ("<file>: <pointer>: <reason>") and returns false, so decoders can
    // `return ctx.Fail(...)`.
    bool Fail(std::string_view reason);
    // The same, at a location recorded earlier.
    bool FailAt(const std::string& pointer, std::string_view reason);
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // JSON pointer of the value being decoded ("" is the whole document).
    std::string Pointer() const;
    void Push(std::string_view key) { path_.emplace_back(key); }
    void Push(size_t index) { path_.push_back(std::to_string(index)); }
    void Pop() { path_.pop_back(); }

    // Reference fields decode into pending refs; the template loader binds them.
    void Defer(PendingRef ref) { pending_.push_back(std::move(ref)); }
    // References deferred since `from` were made for a part of the object (a record field, a list
    // element); `step` leads from the whole object to that part, so that binding reaches it.
    template <typename Step> void RebasePending(size_t from, Step step) {
        for (size_t i = from; i < pending_.size(); ++i) {
            auto inner = std::move(pending_[i].bind);
            pending_[i].bind = [step, inner = std::move(inner)](void* object, const std::vector<GameObject*>& targets) {
                inner(step(object), targets);
            };
        }
    }
    std::vector<PendingRef> TakePending() { return std::move(pending_); }
    size_t pendingCount() const { return pending_.size(); }

private:
    std::string file_;
    const TypeRegistry& registry_;
    TemplateLibrary* library_;
    std::vector<std::string> path_;
    std::string error_;
    std::vector<PendingRef> pending_;
};

// Pushes a JSON location for the lifetime of the scope.
class DecodeScope {
public:
    template <typename Key> DecodeScope(DecodeContext& ctx, Key key) : ctx_(ctx) { ctx_.Push(key); }
    ~DecodeScope() { ctx_.Pop(); }
    DecodeScope(const DecodeScope&) = delete;
    DecodeScope& operator=(const DecodeScope&) = delete;

private:
    DecodeContext& ctx_;
};

} // namespace engine
