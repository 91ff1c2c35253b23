#pragma once
// The scene runtime: owns the scene trees, runs the lifecycle hooks and timed sequences in the frame
// order below, loads scenes, and defers freeing of destroyed objects to the end of the frame.
//
// One frame (Step): advance game time (frame time clamped to (0, 1/3] s) -> poll input -> complete a
// pending scene load -> physics steps at a fixed 0.02 s (OnPhysicsStep, then trigger notifications,
// then physics-step waits; at most kMaxPhysicsSteps) -> OnStart of newly active components ->
// OnFrame -> resume due sequences -> OnLateFrame -> render -> end-of-frame waits -> free destroyed
// objects.
//
// While paused, game time stands still: no physics steps, no timed sequences resume, and only the
// components that say they run while paused (interface, audio) get their per-frame hooks, with a
// frame time of 0; interface time (Time::unscaledTime) goes on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/RuntimeSystem.h"
#include "core/SequenceScheduler.h"
#include "core/Time.h"

namespace engine {

struct SceneInfo {
    int buildIndex = 0;
    std::string name;
    std::string path; // content file
};

// Progress of an asynchronous scene load.
struct SceneLoadOperation {
    int buildIndex = -1;
    bool isDone = false;
    bool failed = false;
};

class Runtime {
public:
    static constexpr float kMaxFrameTime = 1.0f / 3.0f;
    static constexpr float kMinFrameTime = 1e-4f;
    static constexpr int kMaxPhysicsSteps = 17; // enough for one capped frame at 0.02 s

    // Instantiates the objects of a scene; returns false (after logging why) when it cannot.
    using SceneLoader = std::function<bool(Runtime&, const SceneInfo&)>;
    // Reads a scene's file ahead of its load (when the load is asked for), so that the frame that
    // switches scenes only builds objects. Whatever it fails at, the loader reports.
    using ScenePreparer = std::function<void(const SceneInfo&)>;

    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime that static helpers (Time, GameObject::Create, singletons) act on.
    static Runtime* Current() { return current_; }
    static void SetCurrent(Runtime* runtime) { current_ = runtime; }

    // Objects.
    GameObject* CreateObject(std::string_view name = "GameObject", GameObject* parent = nullptr);
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    // Keeps the object's root (and so the object) alive across scene loads.
    static void DontDestroyOnLoad(GameObject* object);
    // By name among all active objects, or by path from a root when `path` contains '/'.
    GameObject* Find(std::string_view path) const;
    template <typename T> T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& r : roots_)
            if (r)
                if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T> void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (const auto& r : roots_)
            if (r) r->GetComponentsInChildren<T>(out, includeInactive);
    }
    size_t RootCount() const;
    template <typename F> void ForEachRoot(F&& f) const {
        for (const auto& r : roots_)
            if (r) f(*r);
    }

    // Template building: while a build is open, new objects and components get no hooks; EndBuild
    // activates the finished tree at once (OnCreate and OnEnable in tree order).
    void BeginBuild() { ++building_; }
    void EndBuild(GameObject* root);
    bool Building() const { return building_ > 0; }

    // Frame loop.
    void Step(float frameTime);
    const TimeState& time() const { return time_; }
    SequenceScheduler& sequences() { return scheduler_; }
    void AddSystem(RuntimeSystem* system);
    void RemoveSystem(RuntimeSystem* system);
    // Deterministic runs read game time wherever the wall clock would be read.
    void SetDeterministic(bool deterministic) { deterministic_ = deterministic; }
    bool deterministic() const { return deterministic_; }
    int targetFrameRate = -1;
    void SetPaused(bool paused) { time_.paused = paused; }
    bool paused() const { return time_.paused; }

    // Scenes.
    void SetScenes(std::vector<SceneInfo> scenes) { scenes_ = std::move(scenes); }
    const std::vector<SceneInfo>& scenes() const { return scenes_; }
    void SetSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }
    void SetScenePreparer(ScenePreparer preparer) { scenePreparer_ = std::move(preparer); }
    // Starts replacing the current scene (except surviving objects): the preparer reads the scene
    // now, and the switch completes at the start of the next frame. An unknown build index is logged and yields a failed operation.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);
    bool LoadScene(int buildIndex); // at once
    int activeSceneIndex() const { return activeScene_; }
    // Scene loads that failed (unknown build index, or the loader refused the scene's content).
    uint64_t sceneLoadFailures() const { return sceneLoadFailures_; }

    // Application lifecycle, delivered to every live component.
    void SendAppQuit();
    void SendAppFocus(bool focused);
    void SendAppPause(bool paused);
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Counters for tests and benchmarks.
    size_t pendingDestroyCount() const { return graveObjects_.size() + graveComponents_.size(); }
    size_t updateListSize(int phase) const { return lists_[phase].items.size(); }

private:
    friend class GameObject;
    friend class Component;

    struct UpdateList {
        std::vector<Component*> items;
        bool dirty = false;
    };

    void AttachRoot(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> DetachFromTree(GameObject& object);
    void Reconcile(GameObject& object);
    void UpdateComponent(Component& c);
    void QueueStart(Component& c);
    void AddToLists(Component& c);
    void RemoveFromLists(Component& c);
    void RunList(int phase);
    void CompactList(int phase);
    void RunStarts();
    // Runs the component's OnStart now; one that had not started yet counts as started from here.
    void StartNow(Component& c);
    void DestroyObject(GameObject& object);
    void DestroyComponent(Component& component);
    void CompleteSceneLoad();
    void FreeDestroyed();
    float SanitizeFrameTime(float dt);
    template <typename F> void ForEachLiveComponent(F&& f);

    static inline Runtime* current_ = nullptr;

    TimeState time_;
    SequenceClock clock_;
    SequenceScheduler scheduler_{clock_};
    double physicsAccumulator_ = 0;
    bool loggedBadFrameTime_ = false;
    bool deterministic_ = false;
    bool quitRequested_ = false;
    int building_ = 0;

    std::vector<std::unique_ptr<GameObject>> roots_; // null slots are compacted at the end of the frame
    bool rootsDirty_ = false;
    uint32_t activeSceneId_ = 1;
    int activeScene_ = -1;
    uint64_t sceneLoadFailures_ = 0;
    std::vector<SceneInfo> scenes_;
    SceneLoader sceneLoader_;
    ScenePreparer scenePreparer_;
    std::shared_ptr<SceneLoadOperation> pendingLoad_;

    UpdateList lists_[3]; // OnFrame, OnLateFrame, OnPhysicsStep
    std::vector<Handle<Component>> startQueue_;
    std::vector<Handle<GameObject>> scratch_; // child snapshots during activation walks
    std::vector<RuntimeSystem*> systems_;
    std::vector<std::unique_ptr<GameObject>> graveObjects_;
    std::vector<std::unique_ptr<Component>> graveComponents_;
    std::vector<std::unique_ptr<GameObject>> freeingObjects_;
    std::vector<std::unique_ptr<Component>> freeingComponents_;
};

} // namespace engine
