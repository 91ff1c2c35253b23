/*
 * Creates game objects from a template's flat node list. Build makes the objects of the requested
 * roots with their components, then points reference fields at the new objects, and last ends the
 * build for each root. The vector made links these steps: it maps a node index to its object, or
 * to null for a node that was not built.
 */
#include "content/Template.h"

#include "content/TypeRegistry.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Runtime.h"

namespace engine {

Template::Template() = default;
Template::~Template() = default;

void Template::Build(Runtime& runtime, const int* roots, size_t rootCount, GameObject* parent,
                     std::vector<GameObject*>& made) const {
    made.assign(nodes_.size(), nullptr);
    if (rootCount == 0) return;
    runtime.BeginBuild();
    for (size_t r = 0; r < rootCount; ++r) {
        // A root's subtree is contiguous: the root, then every node until one whose parent lies
        // before the root (the next root).
        const int root = roots[r];
        for (size_t i = static_cast<size_t>(root); i < nodes_.size(); ++i) {
            const TemplateNode& node = nodes_[i];
            const bool isRoot = i == static_cast<size_t>(root);
            // Parents must precede their children in the list, as made is read for the parent.
            // With root 3, nodes 4 and 5 with parents 3 and 4 are built, and a node 6 with a
            // parent below 3 ends the subtree.
            if (!isRoot && node.parent < root) break;
            GameObject* under = isRoot ? parent : made[static_cast<size_t>(node.parent)];
            GameObject* object = runtime.CreateObject(node.name, under);
            object->SetLayer(node.layer);
            object->SetTag(node.tag);
            Transform& t = object->transform();
            t.SetLocalPosition(node.position);
            t.SetLocalRotation(node.rotation);
            t.SetLocalScale(node.scale);
            if (!node.active) object->SetActive(false);
            for (const TemplateComponent& tc : node.components) {
                Component* c = object->AddComponent(tc.type->create());
                // Must come before the bindings are applied, or the copy could overwrite the
                // references they write.
                tc.type->CopyFields(*tc.prototype, *c);
                if (!tc.enabled) c->SetEnabled(false);
            }
            made[i] = object;
        }
    }
    thread_local std::vector<GameObject*> targets;
    // Runs after all requested roots are built, because a target may lie later in the list or
    // under another root.
    for (const TemplateBinding& b : bindings_) {
        GameObject* owner = made[static_cast<size_t>(b.node)];
        if (!owner) continue; // belongs to a root that was not built
        targets.clear();
        for (int t : b.targets) targets.push_back(made[static_cast<size_t>(t)]);
        b.bind(owner->component(static_cast<size_t>(b.component)), targets);
    }
    // The first EndBuild closes the build; the others only activate their trees.
    for (size_t r = 0; r < rootCount; ++r) runtime.EndBuild(made[static_cast<size_t>(roots[r])]);
}

// Builds the first root only; a template without roots gives null.
GameObject* Template::Instantiate(Runtime& runtime, GameObject* parent) const {
    if (roots_.empty()) return nullptr;
    thread_local std::vector<GameObject*> made;
    Build(runtime, roots_.data(), 1, parent, made);
    return made[static_cast<size_t>(roots_.front())];
}

// Appends the new roots in the order of roots_ and keeps what the vector already holds.
void Template::InstantiateAll(Runtime& runtime, std::vector<GameObject*>& out) const {
    std::vector<GameObject*> made;
    Build(runtime, roots_.data(), roots_.size(), nullptr, made);
    for (int root : roots_) out.push_back(made[static_cast<size_t>(root)]);
}

} // namespace engine
