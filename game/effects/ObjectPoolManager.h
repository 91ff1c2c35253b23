#pragma once
// Per-template pools of reusable objects: bullets, projectiles, orbs, pickups, floating numbers and
// effects are taken from here and handed back instead of being created and destroyed each time. An
// instance remembers its pool, so any code can hand it back without knowing where it came from.
//
//   GameObject* b = ObjectPoolManager::CreatePooled(bulletTemplate, muzzle, rotation);
//   ...
//   ObjectPoolManager::DestroyPooled(b);
//
// Handing an instance back gives it fresh handle ids (GameObject::ReissueHandles), so a handle taken
// while it was in use reads empty once it has been returned, and stays empty after reuse.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "math/Types.h"

namespace engine {
class GameObject;
class Template;
class Text;
} // namespace engine
class ObjectPool;

class ObjectPoolManager : public engine::Component {
public:
    // Screen rectangle in interface pixels, origin top left.
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
        static void Describe(engine::TypeBuilder<Rect>& t);
    };

    // Instances made ahead of need when the manager starts (content: the level's templates that
    // come in bursts), so that the first bursts of a level do not create them mid-play. They wait
    // idle and dormant: their components first wake when the instance is first handed out.
    struct Prewarm {
        engine::TemplateRef prefab;
        int32_t count = 0;
        static void Describe(engine::TypeBuilder<Prewarm>& t);
    };
    std::vector<Prewarm> prewarm;

    // Draw the pool statistics overlay (tunable).
    bool debug = false;
    Rect debugGuiRect{5, 200, 160, 400};

    static void Describe(engine::TypeBuilder<ObjectPoolManager>& t);
    std::string_view TypeName() const override { return "ObjectPoolManager"; }

    // The current manager: the live one, else one found in the scene, else a new object
    // "ObjectPoolManager" with the component. nullptr only when no runtime is running.
    static ObjectPoolManager* Instance();

    // An instance of `prefab` at the pose: a reused idle one (re-sent "Start" before this returns) or
    // a new one. nullptr for a null template or without a runtime.
    static engine::GameObject* CreatePooled(const engine::Template* prefab, engine::Vec3 position,
                                            engine::Quat rotation);
    static engine::GameObject* CreatePooled(const engine::TemplateRef& prefab, engine::Vec3 position,
                                            engine::Quat rotation);
    // With an instance this manager handed out as the template: another instance of the same template
    // from the same pool (a chained bullet made from the bullet that spawned it). An object no pool
    // made cannot be copied: one error line, nullptr.
    static engine::GameObject* CreatePooled(engine::GameObject* prefabInstance, engine::Vec3 position,
                                            engine::Quat rotation);

    // Makes dormant instances of `prefab` until its pool has made at least `count` (the prewarm list
    // and the effect table size their pools with it), and room for their colliders in the world.
    void Reserve(const engine::Template* prefab, size_t count);

    // Hands an instance back to its pool; an object no pool made is destroyed; a destroyed (null)
    // one, or one already idle in its pool, is left alone.
    static void DestroyPooled(engine::GameObject* obj);
    // The same after `delay` game seconds (a timed sequence on the manager). Nothing happens if the
    // instance has been handed back (and maybe reused) in the meantime.
    static void DestroyPooled(engine::GameObject* obj, float delay);

    // Forgets every pool and destroys the pool objects with their idle instances.
    void Purge();

    // Statistics: the pools in creation order; the pool of a template (nullptr before its first
    // request); the overlay lines as drawn ("Pools: N", then "<name>: <idle count>").
    size_t PoolCount() const { return poolOrder_.size(); }
    ObjectPool* PoolAt(size_t i) const;
    ObjectPool* FindPool(const engine::Template* prefab) const;
    void OverlayLines(std::vector<std::string>& out) const;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnAppQuit() override;
    void OnLateFrame() override;

private:
    friend class ObjectPool;
    struct InstanceEntry {
        ObjectPool* pool = nullptr;
        // The instance under its current ids; a dead handle means the address now holds another object.
        engine::Handle<engine::GameObject> object;
        bool idle = false;
    };

    ObjectPool* CreatePool(const engine::Template* prefab);
    engine::GameObject* Take(const engine::Template* prefab, engine::Vec3 position, engine::Quat rotation);
    void Give(engine::GameObject* obj);
    InstanceEntry* FindEntry(engine::GameObject* obj);
    engine::Sequence DestroyLater(engine::Handle<engine::GameObject> obj, float delay);

    std::unordered_map<const engine::Template*, engine::Handle<ObjectPool>> prefab2pool;
    std::unordered_map<const engine::GameObject*, InstanceEntry> instance2pool;
    std::vector<engine::Handle<ObjectPool>> poolOrder_;
    // The statistics overlay: a screen canvas under the manager, made the first time `debug` is set.
    engine::Handle<engine::GameObject> overlay_;
    engine::Handle<engine::Text> overlayText_;
    std::vector<std::string> overlayLines_;
    std::string overlayString_;

    static inline engine::Handle<ObjectPoolManager> instance_;
};
