/*
 * Keeps one ObjectPool per template and lends out its instances, so that gameplay code reuses
 * objects instead of creating and destroying them. A request goes through CreatePooled to Take,
 * which finds or makes the pool and marks the instance as in use; a return goes through
 * DestroyPooled to Give, which queues it again. Both rely on instance2pool, keyed by object
 * address, where a handle beside each entry tells whether the address still holds the recorded
 * object. The static calls reach the manager through instance_, and a debug overlay prints the
 * idle counts.
 */
#include "effects/ObjectPoolManager.h"

#include <fmt/format.h>

#include "content/ContentRefs.h"
#include "content/Template.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "physics/Collider.h"
#include "physics/PhysicsSystem.h"
#include "effects/ObjectPool.h"
#include "services/Util.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

void ObjectPoolManager::Rect::Describe(engine::TypeBuilder<Rect>& t) {
    t.Field("x", &Rect::x);
    t.Field("y", &Rect::y);
    t.Field("width", &Rect::width);
    t.Field("height", &Rect::height);
}

void ObjectPoolManager::Prewarm::Describe(engine::TypeBuilder<Prewarm>& t) {
    t.Field("prefab", &Prewarm::prefab);
    t.Field("count", &Prewarm::count).Range(0, 4096); // instances made at level start
}

// Only the settings are described; the maps, the pool order and the overlay are built at run time.
void ObjectPoolManager::Describe(engine::TypeBuilder<ObjectPoolManager>& t) {
    t.Field("prewarm", &ObjectPoolManager::prewarm);
    t.Field("debug", &ObjectPoolManager::debug);
    t.Field("debugGuiRect", &ObjectPoolManager::debugGuiRect);
}

// The cached handle reads empty once its manager is gone, so the search runs again then. Whatever
// is found or created is cached, and later calls return at the first line.
ObjectPoolManager* ObjectPoolManager::Instance() {
    if (ObjectPoolManager* live = instance_.Get()) return live;
    engine::Runtime* runtime = engine::Runtime::Current();
    if (!runtime) return nullptr;
    ObjectPoolManager* found = runtime->FindObjectOfType<ObjectPoolManager>(true);
    if (!found) found = runtime->CreateObject("ObjectPoolManager")->AddComponent<ObjectPoolManager>();
    instance_ = engine::Handle<ObjectPoolManager>(found);
    return found;
}

// The first manager to be created claims the handle; a later one leaves it alone.
void ObjectPoolManager::OnCreate() {
    if (!instance_.Get()) instance_ = engine::Handle<ObjectPoolManager>(this);
}

// The count is tested before the cast because a negative int would turn into a huge size_t.
void ObjectPoolManager::OnStart() {
    for (const Prewarm& p : prewarm)
        if (p.count > 0) Reserve(p.prefab.Get(), static_cast<size_t>(p.count));
}

// The target is measured against instances ever made, not idle ones, so those in use count too.
// With 3 made and a count of 10, 7 are added; two requests of 4 and 6 for one template end at 6,
// not 10.
void ObjectPoolManager::Reserve(const engine::Template* prefab, size_t count) {
    if (!prefab) return;
    ObjectPool* pool = FindPool(prefab);
    if (!pool) pool = CreatePool(prefab);
    if (pool->MadeCount() >= count) return;
    const size_t before = pool->Count();
    pool->AddDormant(count - pool->MadeCount());
    std::vector<engine::Collider*> colliders;
    // AddDormant queues at the young end, so the new instances sit from the old idle count
    // upwards.
    for (size_t i = before; i < pool->Count(); ++i) {
        engine::GameObject* obj = pool->IdleAt(i);
        InstanceEntry& entry = instance2pool[obj];
        entry.pool = pool;
        entry.object = engine::Handle<engine::GameObject>(obj);
        // Marked idle from the start, so that handing back an instance nobody has taken yet does
        // nothing instead of queueing it a second time.
        entry.idle = true;
        if (obj) obj->GetComponentsInChildren<engine::Collider>(colliders, true);
    }
    // The idle instances' colliders join the world on their first use, in the middle of a fight.
    if (engine::PhysicsSystem* physics = engine::PhysicsSystem::Current(); physics && !colliders.empty())
        physics->Reserve(colliders.size());
}

// A second manager going away must not clear the handle of the one in charge.
void ObjectPoolManager::OnDestroy() {
    if (instance_.Get() == this) instance_.Reset();
}

// With the handle empty, DestroyPooled without a delay destroys objects outright rather than
// queueing them.
void ObjectPoolManager::OnAppQuit() {
    if (instance_.Get() == this) instance_.Reset();
}

ObjectPool* ObjectPoolManager::PoolAt(size_t i) const { return i < poolOrder_.size() ? poolOrder_[i].Get() : nullptr; }

// Null both for a template never requested and for one whose pool object has been destroyed; Take
// and Reserve answer either case with CreatePool.
ObjectPool* ObjectPoolManager::FindPool(const engine::Template* prefab) const {
    const auto it = prefab2pool.find(prefab);
    return it == prefab2pool.end() ? nullptr : it->second.Get();
}

// Needs a non-null template, which the callers check. A first root named "Bullet" gives "Bullet
// Pool"; a template without roots gives "GameObject Pool". The pool's object is a child of the
// manager's.
ObjectPool* ObjectPoolManager::CreatePool(const engine::Template* prefab) {
    const std::string_view name =
        prefab->roots().empty() ? std::string_view("GameObject")
                                : std::string_view(prefab->nodes()[static_cast<size_t>(prefab->roots().front())].name);
    engine::GameObject* object = gameObject().runtime().CreateObject(fmt::format("{} Pool", name), &gameObject());
    auto* pool = object->AddComponent<ObjectPool>();
    // Set before the pool is returned, as the callers ask it for instances straight away.
    pool->Prefab = prefab;
    prefab2pool[prefab] = engine::Handle<ObjectPool>(pool);
    poolOrder_.emplace_back(pool);
    return pool;
}

engine::GameObject* ObjectPoolManager::Take(const engine::Template* prefab, engine::Vec3 position, engine::Quat rotation) {
    ObjectPool* pool = FindPool(prefab);
    if (!pool) pool = CreatePool(prefab);
    engine::GameObject* obj = pool->Instantiate(position, rotation);
    if (!obj) return nullptr;
    const std::string_view name = pool->PrefabName();
    // An instance may have been renamed while in use, so it gets the template's name back;
    // comparing first skips needless renames.
    if (obj->name() != name) obj->SetName(name);
    // Written on each take, since a new instance may sit at an address whose old entry belongs to
    // a destroyed object.
    InstanceEntry& entry = instance2pool[obj];
    entry.pool = pool;
    entry.object = engine::Handle<engine::GameObject>(obj);
    entry.idle = false;
    return obj;
}

engine::GameObject* ObjectPoolManager::CreatePooled(const engine::Template* prefab, engine::Vec3 position,
                                                    engine::Quat rotation) {
    if (!prefab) return nullptr;
    ObjectPoolManager* manager = Instance();
    return manager ? manager->Take(prefab, position, rotation) : nullptr;
}

engine::GameObject* ObjectPoolManager::CreatePooled(const engine::TemplateRef& prefab, engine::Vec3 position,
                                                    engine::Quat rotation) {
    return CreatePooled(prefab.Get(), position, rotation);
}

engine::GameObject* ObjectPoolManager::CreatePooled(engine::GameObject* prefabInstance, engine::Vec3 position,
                                                    engine::Quat rotation) {
    ObjectPoolManager* manager = Instance();
    if (!manager || !prefabInstance || !prefabInstance->IsAlive()) return nullptr;
    // Only the entry's pool matters here, so an instance that has already gone back still serves
    // as a template while it is alive.
    InstanceEntry* entry = manager->FindEntry(prefabInstance);
    if (!entry || !entry->pool) {
        engine::Log::Error(fmt::format("ObjectPoolManager: '{}' did not come from a pool and cannot be used as a template",
                                       prefabInstance->name()));
        return nullptr;
    }
    return manager->Take(entry->pool->Prefab, position, rotation);
}

// Looks up the record of an object and drops it when it is stale. The returned pointer holds only
// as long as the entry stays in the map, so don't keep it.
ObjectPoolManager::InstanceEntry* ObjectPoolManager::FindEntry(engine::GameObject* obj) {
    const auto it = instance2pool.find(obj);
    if (it == instance2pool.end()) return nullptr;
    // Same address, different object: the instance it recorded is gone.
    if (it->second.object.Get() != obj) {
        instance2pool.erase(it);
        return nullptr;
    }
    return &it->second;
}

// Objects without a pool entry are destroyed, so callers need not know how an object was made.
void ObjectPoolManager::Give(engine::GameObject* obj) {
    InstanceEntry* entry = FindEntry(obj);
    if (!entry || !entry->pool) {
        engine::Runtime::Destroy(obj);
        return;
    }
    // Handing back twice must not queue it twice (it would then be handed out to two users).
    if (entry->idle) return;
    entry->pool->Recycle(obj);
    // Must follow Recycle, which gives the object new ids. With the old handle, FindEntry would
    // take the entry for stale, and a second hand-back would destroy an instance still waiting in
    // the queue.
    entry->object = engine::Handle<engine::GameObject>(obj); // its ids changed
    entry->idle = true;
}

void ObjectPoolManager::DestroyPooled(engine::GameObject* obj) {
    if (!obj || !obj->IsAlive()) return;
    // Reads the handle directly instead of calling Instance(), so that returning an object never
    // creates a manager.
    if (ObjectPoolManager* manager = instance_.Get())
        manager->Give(obj);
    else
        engine::Runtime::Destroy(obj);
}

void ObjectPoolManager::DestroyPooled(engine::GameObject* obj, float delay) {
    if (!obj || !obj->IsAlive()) return;
    // Unlike the immediate form this may create a manager, because the wait needs one to run on.
    ObjectPoolManager* manager = Instance();
    if (!manager) return;
    manager->StartSequence(manager->DestroyLater(engine::Handle<engine::GameObject>(obj), delay));
}

engine::Sequence ObjectPoolManager::DestroyLater(engine::Handle<engine::GameObject> obj, float delay) {
    co_await engine::Wait::Seconds(delay);
    // The handle, not a raw pointer, is carried across the wait: if the instance went back early
    // its ids changed, so this reads empty and the next user keeps the object.
    if (engine::GameObject* o = obj.Get()) DestroyPooled(o);
}

void ObjectPoolManager::Purge() {
    prefab2pool.clear();
    // Instances still in use lose their entries here, so a later hand-back destroys them instead
    // of reaching for a pool that is gone.
    instance2pool.clear();
    for (auto& pool : poolOrder_)
        if (ObjectPool* p = pool.Get()) engine::Runtime::Destroy(&p->gameObject());
    poolOrder_.clear();
}

// The overlay stands in for an immediate-mode debug panel: a pixel-sized screen canvas above
// everything, with one text laid out in `debugGuiRect` (pixels from the top-left corner).
void ObjectPoolManager::OnLateFrame() {
    engine::GameObject* overlay = overlay_.Get();
    if (!debug) {
        // Hidden rather than destroyed, so switching debug on again reuses the same objects.
        if (overlay && overlay->activeSelf()) overlay->SetActive(false);
        return;
    }
    if (!overlay) {
        overlay = gameObject().runtime().CreateObject("PoolStatistics", &gameObject());
        auto* canvas = overlay->AddComponent<engine::Canvas>();
        canvas->scaling = engine::CanvasScaling::ConstantPixelSize;
        canvas->sortingOrder = 1000;
        engine::GameObject* lines = gameObject().runtime().CreateObject("Lines", overlay);
        auto* rect = lines->AddComponent<engine::RectTransform>();
        rect->anchorMin = rect->anchorMax = rect->pivot = engine::Vec2(0.0f, 1.0f);
        // Anchors and pivot are at the top left with y pointing up, so the rectangle's downward y
        // is negated. The default 5, 200, 160, 400 gives offsets (5, -600) and (165, -200). This
        // is read only when the overlay is made; later changes to debugGuiRect don't move it.
        rect->offsetMin = engine::Vec2(debugGuiRect.x, -(debugGuiRect.y + debugGuiRect.height));
        rect->offsetMax = engine::Vec2(debugGuiRect.x + debugGuiRect.width, -debugGuiRect.y);
        auto* text = lines->AddComponent<engine::Text>();
        text->fontSize = 16.0f;
        text->alignment = engine::TextAlignment::UpperLeft;
        overlay_ = engine::Handle<engine::GameObject>(overlay);
        overlayText_ = engine::Handle<engine::Text>(text);
    }
    if (!overlay->activeSelf()) overlay->SetActive(true);
    // The line list and the string are members so that their storage is reused from frame to
    // frame.
    overlayLines_.clear();
    OverlayLines(overlayLines_);
    overlayString_.clear();
    for (const std::string& line : overlayLines_) {
        if (!overlayString_.empty()) overlayString_ += '\n';
        overlayString_ += line;
    }
    if (engine::Text* text = overlayText_.Get()) text->SetText(overlayString_);
}

// The total counts the entries of poolOrder_; a pool whose object has been destroyed is still
// counted but gets no line.
void ObjectPoolManager::OverlayLines(std::vector<std::string>& out) const {
    out.push_back(fmt::format("Pools: {}", poolOrder_.size()));
    for (const auto& pool : poolOrder_)
        if (const ObjectPool* p = pool.Get()) out.push_back(fmt::format("{}: {}", p->PrefabName(), p->Count()));
}
