#pragma once
// A loaded object template: its tree of objects as plain data, with one prototype per component
// holding the decoded tunable values. Instantiating copies the tree into the scene; references
// between objects of the template are bound to the new objects.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "math/Types.h"

namespace engine {

class Component;
class GameObject;
class Runtime;
struct ComponentType;

struct TemplateComponent {
    const ComponentType* type = nullptr;
    std::unique_ptr<Component> prototype; // never attached to an object; holds the decoded values
    bool enabled = true;
};

struct TemplateNode {
    std::string name = "GameObject";
    int layer = 0;
    std::string tag = "Untagged";
    bool active = true;
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    int parent = -1; // nodes are stored parents first
    std::vector<TemplateComponent> components;
};

// A reference field of one component, bound to the objects made from `targets` at instantiation.
struct TemplateBinding {
    int node = 0;
    int component = 0;
    std::vector<int> targets;
    std::function<void(void* object, const std::vector<GameObject*>& targets)> bind;
};

class Template {
public:
    Template();
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    const std::string& path() const { return path_; }
    const std::vector<TemplateNode>& nodes() const { return nodes_; }
    // Indices of the top-level nodes: one for an object template, any number for a scene.
    const std::vector<int>& roots() const { return roots_; }

    // Builds the first top-level object (with its subtree) under `parent`, or as a scene root.
    // Hooks run once the whole tree exists: OnCreate and OnEnable of the active parts.
    GameObject* Instantiate(Runtime& runtime, GameObject* parent = nullptr) const;
    // Builds every top-level object (a scene) and appends them to `out`.
    void InstantiateAll(Runtime& runtime, std::vector<GameObject*>& out) const;

private:
    friend class TemplateParser;
    friend class TemplateLibrary;
    void Build(Runtime& runtime, const int* roots, size_t rootCount, GameObject* parent,
               std::vector<GameObject*>& made) const;

    std::string path_;
    std::vector<TemplateNode> nodes_;
    std::vector<int> roots_;
    std::vector<TemplateBinding> bindings_;
};

} // namespace engine
