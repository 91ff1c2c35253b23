#include "effects/ObjectPool.h"

#include <algorithm>


#include "content/Template.h"
#include "content/TemplateLibrary.h"
#include "content/TypeRegistry.h"
#include "core/GameObject.h"
#include "core/Runtime.h"

std::string_view ObjectPool::PrefabName() const {
    if (!Prefab || Prefab->roots().empty()) return {};
    return Prefab->nodes()[static_cast<size_t>(Prefab->roots().front())].name;
}

namespace {
size_t CountHandles(const engine::GameObject& o) {
    size_t n = 1 + o.componentCount();
    for (size_t i = 0; i < o.childCount(); ++i) n += CountHandles(*o.child(i));
    return n;
}
} // namespace

void ObjectPool::Made(const engine::GameObject& obj) {
    // A frame that makes an instance sets aside what its return to the pool will need, so that the
    // return allocates nothing: a place in the queue for every instance the pool has made, and room
    // for the instance's handles (twice what it has now, for parts it adds to itself in play).
    ++made_;
    Grow(made_);
    reissued_.reserve(std::max(reissued_.capacity(), 2 * CountHandles(obj) + 8));
}

void ObjectPool::Grow(size_t capacity) {
    if (capacity <= pool.size()) return;
    std::vector<engine::Handle<engine::GameObject>> grown(std::max(capacity, pool.empty() ? size_t{8} : pool.size() * 2));
    for (size_t i = 0; i < count_; ++i) grown[i] = pool[(head_ + i) % pool.size()];
    pool.swap(grown);
    head_ = 0;
}

engine::Handle<engine::GameObject> ObjectPool::PopOldest() {
    engine::Handle<engine::GameObject> h = pool[head_];
    pool[head_].Reset();
    head_ = (head_ + 1) % pool.size();
    --count_;
    return h;
}

void ObjectPool::Push(engine::Handle<engine::GameObject> obj) {
    if (count_ == pool.size()) Grow(count_ + 1);
    pool[(head_ + count_) % pool.size()] = obj;
    ++count_;
}

engine::GameObject* ObjectPool::Instantiate(engine::Vec3 position, engine::Quat rotation) {
    // Idle instances destroyed behind the pool's back (a scene unload, say) are skipped.
    while (count_ > 0) {
        engine::GameObject* obj = PopOldest().Get();
        if (!obj) continue;
        obj->SetParent(nullptr, true);
        obj->transform().SetPositionAndRotation(position, rotation);
        obj->SetActive(true);
        // Reused components redo their first-activation set-up now, before the caller sees them.
        obj->SendMessage("Start");
        return obj->IsAlive() ? obj : nullptr;
    }
    engine::Runtime* runtime = engine::Runtime::Current();
    if (!Prefab || !runtime) return nullptr;
    // Posed before its hooks run, so creation sees the requested pose.
    runtime->BeginBuild();
    engine::GameObject* obj = Prefab->Instantiate(*runtime);
    if (obj) obj->transform().SetPositionAndRotation(position, rotation);
    runtime->EndBuild(obj);
    if (obj && obj->IsAlive()) Made(*obj);
    return obj;
}

void ObjectPool::AddDormant(size_t count) {
    engine::Runtime* runtime = engine::Runtime::Current();
    if (!Prefab || !runtime || count == 0) return;
    // Made under the pool's object while it is inactive, so that they are never active until used.
    engine::GameObject& holder = gameObject();
    const bool wasActive = holder.activeSelf();
    holder.SetActive(false);
    for (size_t i = 0; i < count; ++i) {
        runtime->BeginBuild();
        engine::GameObject* obj = Prefab->Instantiate(*runtime, &holder);
        if (obj) obj->SetActive(false);
        runtime->EndBuild(obj);
        if (obj && obj->IsAlive()) {
            Made(*obj);
            Push(engine::Handle<engine::GameObject>(obj));
        }
    }
    holder.SetActive(wasActive);
}

engine::GameObject* ObjectPool::IdleAt(size_t i) const {
    return i < count_ ? pool[(head_ + i) % pool.size()].Get() : nullptr;
}

void ObjectPool::Recycle(engine::GameObject* obj) {
    if (!obj || !obj->IsAlive()) return;
    obj->SetActive(false);
    obj->SetParent(&gameObject(), true);
    // Handles taken while it was in use must not reach its next use; the instance's own references
    // to its parts (a bullet's trail, a number's text) follow it.
    reissued_.clear();
    obj->ReissueHandles(&reissued_);
    const engine::TemplateLibrary* library = engine::TemplateLibrary::Current();
    (library ? library->registry() : engine::TypeRegistry::Global()).FollowReferences(*obj, reissued_);
    Push(engine::Handle<engine::GameObject>(obj));
}
