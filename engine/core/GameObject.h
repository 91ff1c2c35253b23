#pragma once
// A scene object: a node of the scene tree with a name, a layer, a tag, an active flag, a transform,
// child objects and components, all owned by it.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Component.h"
#include "core/ComponentCast.h"
#include "core/Handle.h"
#include "core/Object.h"
#include "core/Transform.h"

namespace engine {

class Runtime;

class GameObject : public Object {
public:
    // Creates a root object in the current runtime's active scene. Prefer Runtime::CreateObject.
    static GameObject* Create(std::string_view name = "GameObject");
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string_view name) { name_ = name; }
    int layer() const { return layer_; }
    void SetLayer(int layer);
    const std::string& tag() const { return tag_; }
    void SetTag(std::string_view tag) { tag_ = tag; }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Runtime& runtime() const { return *runtime_; }

    // Tree.
    GameObject* parent() const { return parent_; }
    GameObject& root();
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    // Moves this object under `newParent` (nullptr: to the scene root). With `keepWorldPose` the world
    // position, rotation and scale stay as they are; otherwise the local values stay.
    void SetParent(GameObject* newParent, bool keepWorldPose = true);
    bool IsChildOf(const GameObject& ancestor) const;
    int siblingIndex() const;
    // A direct child by name, or a path of names separated by '/' ("Body/WeaponContainer").
    GameObject* Find(std::string_view path) const;

    // Components.
    template <typename T, typename... Args> T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component) {
        Component* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    size_t componentCount() const { return components_.size(); }
    Component* component(size_t i) const { return i < components_.size() ? components_[i].get() : nullptr; }

    // Lookups test each component as dynamic_cast would (see ComponentCast), so interfaces work as
    // T. Destroyed components are never returned.
    template <typename T> T* GetComponent() const {
        for (const auto& c : components_)
            if (c->IsAlive())
                if (T* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <typename T> void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (c->IsAlive())
                if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
    }
    // This object, then its descendants depth first; inactive objects only when asked.
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& ch : children_)
            if (ch->IsAlive())
                if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents<T>(out);
        for (const auto& ch : children_)
            if (ch->IsAlive()) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    // This object, then its ancestors.
    template <typename T> T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* o = this; o; o = o->parent_) {
            if (!includeInactive && !o->activeInHierarchy_) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    // Messages to every live component: "Start" re-sends OnStart to the active, enabled ones (one
    // that had not started yet starts then, and is not started again by the runtime).
    void SendMessage(std::string_view name);

    // Pooled reuse: gives the object and its components fresh ids, so handles taken before read empty.
    // With `changes`, appends each (old id, new id) so that references inside the object can follow.
    void ReissueHandles(std::vector<std::pair<ObjectId, ObjectId>>* changes = nullptr);

private:
    friend class Runtime;
    friend class Component;
    GameObject(Runtime& runtime, std::string_view name);
    void Attach(std::unique_ptr<Component> component);

    Runtime* runtime_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // set by the runtime once attached to an active scene tree
    bool surviveSceneLoads_ = false;
    uint32_t sceneId_ = 0;
    int32_t rootIndex_ = -1;
    GameObject* parent_ = nullptr;
    Transform transform_{*this};
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace engine
