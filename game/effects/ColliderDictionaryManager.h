#pragma once
// The collider registry: which combatant stands behind a collider, per kind of combatant. Enemies
// (IEnemy, registered by the enemy base) and the player character (SinglePlayerNetworkedPlayer)
// register their colliders once; hit code resolves a collider with two hash lookups instead of
// searching the collider's object and its parents.
//
// Each kind has its own typed map, so a collider registered for the player is never found as an
// enemy. Entries are keyed by the collider's handle id, so a collider destroyed and replaced by a new
// one at the same address is not confused with it, and an entry whose object has been destroyed
// since reads as absent. While enabled the registry forgets everything each time a scene finishes
// loading.
#include <cstdint>
#include <type_traits>
#include <unordered_map>

#include "content/TypeBuilder.h"
#include "core/Handle.h"
#include "core/RuntimeSystem.h"
#include "services/RecyclingAllocator.h"
#include "services/Singleton.h"

namespace engine {
class Collider;
class Runtime;
} // namespace engine
class IEnemy;
class SinglePlayerNetworkedPlayer;

class ColliderDictionaryManager : public Singleton<ColliderDictionaryManager> {
public:
    ~ColliderDictionaryManager() override;

    static void Describe(engine::TypeBuilder<ColliderDictionaryManager>& t) { DescribeSingleton(t); }
    std::string_view TypeName() const override { return "ColliderDictionaryManager"; }

    // Enters obj as the T of col. A missing col or obj is ignored; a collider already registered
    // under T keeps its first entry.
    template <typename T> void Register(const engine::Collider* col, T* obj) {
        if (!col || !obj) return;
        Map<T>().try_emplace(Key(col), Entry<T>{obj, LifeOf(obj)});
    }

    // Removes col from kind T; obj is not consulted.
    template <typename T> void Deregister(const engine::Collider* col, T* /*obj*/ = nullptr) {
        if (!col) return;
        Map<T>().erase(Key(col));
    }

    // The T registered for col; false (obj null) for an unknown collider, a kind never registered or
    // an entry whose object no longer exists.
    template <typename T> bool TryGet(const engine::Collider* col, T*& obj) const {
        obj = nullptr;
        if (!col) return false;
        const auto& map = Map<T>();
        const auto it = map.find(Key(col));
        if (it == map.end()) return false;
        if (it->second.tracked && !it->second.life.Get()) return false;
        obj = it->second.object;
        return obj != nullptr;
    }

    // Forgets every entry of every kind.
    void Purge();

    // Entries of kind T, dead ones included (for tests and statistics).
    template <typename T> size_t Count() const { return Map<T>().size(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    template <typename T> struct Entry {
        T* object = nullptr;
        // The component behind object when it is one; an entry is dead once it reads empty.
        engine::Handle<engine::Component> life;
        bool tracked = false;
        Entry(T* o, engine::Handle<engine::Component> l) : object(o), life(l), tracked(l.Id().generation != 0) {}
    };
    // Entries come and go with every enemy: their nodes are recycled.
    template <typename T>
    using KindMap = std::unordered_map<uint64_t, Entry<T>, std::hash<uint64_t>, std::equal_to<uint64_t>,
                                       RecyclingAllocator<std::pair<const uint64_t, Entry<T>>>>;

    // The per-kind maps ("dict" of the design): one typed map per kind in use.
    struct Dict {
        KindMap<IEnemy> enemies;
        KindMap<SinglePlayerNetworkedPlayer> players;
    };

    // Purges at each completed scene load while the registry is enabled.
    class SceneHook final : public engine::RuntimeSystem {
    public:
        explicit SceneHook(ColliderDictionaryManager& owner) : owner_(owner) {}
        void OnSceneLoaded(engine::Runtime&, int) override { owner_.Purge(); }

    private:
        ColliderDictionaryManager& owner_;
    };

    static uint64_t Key(const engine::Collider* col);

    template <typename T> static engine::Handle<engine::Component> LifeOf(T* obj) {
        if constexpr (std::is_polymorphic_v<T>)
            return engine::Handle<engine::Component>(dynamic_cast<const engine::Component*>(obj));
        else
            return {};
    }

    template <typename T> KindMap<T>& Map() {
        static_assert(std::is_same_v<T, IEnemy> || std::is_same_v<T, SinglePlayerNetworkedPlayer>,
                      "the collider registry holds enemies (IEnemy) and players (SinglePlayerNetworkedPlayer)");
        if constexpr (std::is_same_v<T, IEnemy>)
            return dict_.enemies;
        else
            return dict_.players;
    }
    template <typename T> const KindMap<T>& Map() const {
        return const_cast<ColliderDictionaryManager*>(this)->Map<T>();
    }

    Dict dict_;
    SceneHook sceneHook_{*this};
    engine::Runtime* hookedRuntime_ = nullptr;
};
