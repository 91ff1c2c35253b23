/*
 * Keeps the scene tree and passes state changes to the runtime. A parent owns its children and
 * components through unique_ptr, while parent_ is a plain back pointer. Setters change the local
 * state first, then ask the runtime to bring the object in line, except while it is building.
 */
#include "core/GameObject.h"

#include <algorithm>

#include "core/Log.h"
#include "core/Runtime.h"

namespace engine {

GameObject::GameObject(Runtime& runtime, std::string_view name) : runtime_(&runtime), name_(name) {}

GameObject::~GameObject() {
    // Children and components go first, while this object is still whole.
    children_.clear();
    // Without these explicit clears components_ would go before children_, as members are
    // destroyed in reverse order of declaration.
    components_.clear();
}

GameObject* GameObject::Create(std::string_view name) {
    Runtime* rt = Runtime::Current();
    if (!rt) {
        Log::Error("GameObject::Create called with no current runtime");
        return nullptr;
    }
    return rt->CreateObject(name);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::ErrorF("layer {} of object '{}' is outside 0..31; kept {}", layer, name_, layer_);
        return;
    }
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (!IsAlive() || activeSelf_ == active) return;
    activeSelf_ = active;
    // activeInHierarchy_ is not written here; the runtime derives it.
    if (!runtime_->Building()) runtime_->Reconcile(*this);
}

GameObject& GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

// An object counts as its own child, which makes SetParent refuse an object as its own parent.
bool GameObject::IsChildOf(const GameObject& ancestor) const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

int GameObject::siblingIndex() const {
    if (!parent_) return rootIndex_;
    const auto& s = parent_->children_;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this) return static_cast<int>(i);
    return -1;
}

// Walks one path part at a time: "Body/../Arm" goes to child Body, back here, then to child Arm.
// Empty parts and "." stay in place, and the first child with a matching name wins. A path that
// ends on this object, such as "" or "Body/..", gives null.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* o = this;
    while (!path.empty() && o) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        if (part == "..") next = o->parent_;
        else if (part.empty() || part == ".") next = o;
        else
            for (const auto& c : o->children_)
                if (c->name_ == part) {
                    next = c.get();
                    break;
                }
        o = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return o == this ? nullptr : const_cast<GameObject*>(o);
}

void GameObject::SetParent(GameObject* newParent, bool keepWorldPose) {
    if (!IsAlive()) return;
    if (newParent && (!newParent->IsAlive() || newParent->IsChildOf(*this))) {
        Log::ErrorF("cannot parent '{}' under '{}': it would make a cycle or the parent is gone", name_,
                    newParent->name_);
        return;
    }
    if (newParent == parent_) return;
    // The world pose has to be read before the detach, while the old parent still counts.
    const Vec3 p = transform_.position();
    const Quat r = transform_.rotation();
    const Vec3 s = transform_.lossyScale();
    std::unique_ptr<GameObject> owned = runtime_->DetachFromTree(*this);
    if (!owned) return;
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(std::move(owned));
    } else {
        runtime_->AttachRoot(std::move(owned));
    }
    if (keepWorldPose) {
        transform_.SetPosition(p);
        transform_.SetRotation(r);
        // Dividing by the parent's scale keeps the world scale: 6 under a parent of 2 becomes a
        // local 3. An axis where the parent is 0 takes the world value undivided.
        const Vec3 ps = parent_ ? parent_->transform_.lossyScale() : Vec3(1);
        transform_.SetLocalScale(Vec3(ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y,
                                      ps.z != 0 ? s.z / ps.z : s.z));
    } else {
        transform_.NoteMoved(); // the world pose changed without a transform write
    }
    if (!runtime_->Building()) runtime_->Reconcile(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->owner_ = this;
    components_.push_back(std::move(component));
    // `component` is empty after the move, hence components_.back().
    if (!runtime_->Building() && IsAlive()) runtime_->UpdateComponent(*components_.back());
}

void GameObject::SendMessage(std::string_view name) {
    // Indexed, with the size read again each turn, because a hook may add components and
    // reallocate the vector.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->IsAlive()) continue;
        if (name == "Start") {
            // A component that has not started yet starts here, once: the runtime will not start it again.
            if (c->activeEnabled_) runtime_->StartNow(*c);
        } else {
            c->OnMessage(name);
        }
        // A hook may destroy this object; the remaining components then get no message.
        if (!IsAlive()) return;
    }
}

void GameObject::ReissueHandles(std::vector<std::pair<ObjectId, ObjectId>>* changes) {
    if (!IsAlive()) return;
    // The old id must be taken before ReissueId replaces it; 7 becoming 12 is recorded as (7, 12).
    const ObjectId before = Id();
    ReissueId();
    if (changes) changes->emplace_back(before, Id());
    for (auto& c : components_) {
        const ObjectId old = c->Id();
        c->ReissueId();
        if (changes) changes->emplace_back(old, c->Id());
    }
    for (auto& ch : children_) ch->ReissueHandles(changes);
}

} // namespace engine
