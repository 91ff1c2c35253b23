/*
 * Owns the tree of objects and advances it one frame per Step: input, a pending scene load,
 * physics steps, starts, frame hooks, sequences, late hooks, rendering, and last the freeing of
 * what was destroyed. Reconcile is where components are created, enabled and disabled; it queues
 * first starts, and a started component joins the per-phase lists that RunList walks. Destroying
 * runs the hooks at once but parks the memory in the graves until FreeDestroyed. Hooks can change
 * nearly everything while a loop runs, so removed roots and list entries become null and are
 * compacted later.
 */
#include "core/Runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/Log.h"

namespace engine {
namespace {
enum Phase { kFramePhase = 0, kLatePhase = 1, kPhysicsPhase = 2 };
// Bits of a component's overridesMissing_, indexed by phase. A set bit keeps the component out of
// that phase's list.
constexpr uint8_t kPhaseBit[3] = {1, 2, 4};

double WallSeconds() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

Runtime::Runtime() {
    if (!current_) current_ = this;
    // A level's objects and a crowded frame's destructions, so that play does not grow them.
    roots_.reserve(4096);
    graveObjects_.reserve(256);
    graveComponents_.reserve(256);
    freeingObjects_.reserve(256); // they change places with the graves
    freeingComponents_.reserve(256);
    // Fixes the zero of the wall clock now; otherwise it would start at the first Step that reads
    // it.
    WallSeconds();
}

Runtime::~Runtime() {
    Runtime* previous = current_;
    // Hooks run by the teardown see this runtime as the current one, even when another was current
    // before.
    current_ = this;
    // OnDestroy hooks may create objects; a few passes clear those too.
    for (int pass = 0; pass < 4 && RootCount() > 0; ++pass) {
        for (size_t i = 0; i < roots_.size(); ++i)
            if (roots_[i]) Destroy(roots_[i].get());
        FreeDestroyed();
    }
    scheduler_.StopAll();
    current_ = previous == this ? nullptr : previous;
}

GameObject* Runtime::CreateObject(std::string_view name, GameObject* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, name));
    GameObject* object = owned.get();
    if (parent && parent->IsAlive()) {
        object->parent_ = parent;
        parent->children_.push_back(std::move(owned));
    } else {
        AttachRoot(std::move(owned));
    }
    // During a build no hook runs here; the subtree is reconciled when the outermost EndBuild is
    // given its root.
    if (!Building()) Reconcile(*object);
    return object;
}

void Runtime::AttachRoot(std::unique_ptr<GameObject> object) {
    object->parent_ = nullptr;
    if (!object->surviveSceneLoads_) object->sceneId_ = activeSceneId_;
    object->rootIndex_ = static_cast<int32_t>(roots_.size());
    roots_.push_back(std::move(object));
}

std::unique_ptr<GameObject> Runtime::DetachFromTree(GameObject& object) {
    std::unique_ptr<GameObject> owned;
    if (GameObject* p = object.parent_) {
        auto& siblings = p->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == &object; });
        if (it != siblings.end()) {
            owned = std::move(*it);
            siblings.erase(it);
        }
    } else if (object.rootIndex_ >= 0 && static_cast<size_t>(object.rootIndex_) < roots_.size() &&
               roots_[object.rootIndex_].get() == &object) {
        // The slot stays behind as null instead of being erased, so the other roots keep their
        // rootIndex_ and loops over roots_ keep their place until FreeDestroyed compacts it.
        owned = std::move(roots_[object.rootIndex_]);
        rootsDirty_ = true;
    }
    object.parent_ = nullptr;
    object.rootIndex_ = -1;
    return owned;
}

size_t Runtime::RootCount() const {
    size_t n = 0;
    for (const auto& r : roots_)
        if (r) ++n;
    return n;
}

GameObject* Runtime::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const bool rooted = path.front() == '/';
    if (rooted) path.remove_prefix(1);
    // "/Hud/Bar" and "Hud/Bar" both look for an active root named Hud and then for "Bar" below it,
    // going on to the next root of that name if this fails. "/Hud" matches roots only, while "Hud"
    // searches the whole tree.
    const size_t slash = path.find('/');
    if (slash != std::string_view::npos || rooted) {
        const std::string_view first = path.substr(0, slash);
        for (const auto& r : roots_) {
            if (!r || !r->activeInHierarchy() || r->name() != first) continue;
            GameObject* found = slash == std::string_view::npos ? r.get() : r->Find(path.substr(slash + 1));
            if (found && found->activeInHierarchy()) return found;
        }
        return nullptr;
    }
    // Depth first over the active objects.
    struct Search {
        static GameObject* In(GameObject& o, std::string_view name) {
            if (!o.activeInHierarchy()) return nullptr;
            if (o.name() == name) return &o;
            for (size_t i = 0; i < o.childCount(); ++i)
                if (GameObject* f = In(*o.child(i), name)) return f;
            return nullptr;
        }
    };
    for (const auto& r : roots_)
        if (r)
            if (GameObject* f = Search::In(*r, path)) return f;
    return nullptr;
}

void Runtime::EndBuild(GameObject* root) {
    // Builds nest: only the call that brings the count to 0 reconciles, and only the root passed
    // to that call.
    if (building_ > 0) --building_;
    if (!Building() && root && root->IsAlive()) Reconcile(*root);
}

// Brings every component of the subtree in line with its object's activeInHierarchy and its own
// enabled flag. Hooks may destroy, deactivate or re-parent anything, so each step re-checks.
void Runtime::Reconcile(GameObject& object) {
    if (!object.IsAlive()) return;
    const bool parentActive = object.parent_ ? object.parent_->activeInHierarchy_ : true;
    object.activeInHierarchy_ = parentActive && object.activeSelf_;
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        UpdateComponent(c);
        if (!object.IsAlive()) return;
    }
    // Recursive calls share scratch_ as a stack: each appends its children, walks the range from
    // base to end and cuts it off again. It holds handles because a hook may destroy a sibling not
    // yet visited, and it is read by index because deeper calls can reallocate it.
    const size_t base = scratch_.size();
    for (const auto& child : object.children_) scratch_.emplace_back(child.get());
    const size_t end = scratch_.size();
    for (size_t i = base; i < end; ++i) {
        GameObject* child = scratch_[i].Get();
        if (child && child->parent_ == &object) Reconcile(*child);
        if (!object.IsAlive()) break;
    }
    scratch_.resize(base);
}

void Runtime::UpdateComponent(Component& c) {
    if (!c.IsAlive()) return;
    GameObject& object = *c.owner_;
    const bool objectActive = object.activeInHierarchy_;
    if (objectActive && !c.created_) {
        // OnCreate waits for the object to be active, but not for the component to be enabled. The
        // flag is set first so that a hook leading back here does not run it twice.
        c.created_ = true;
        c.OnCreate();
        if (!c.IsAlive() || !object.IsAlive()) return;
    }
    // The object's state is read afresh, since OnCreate may have deactivated it.
    const bool want = object.activeInHierarchy_ && c.enabled_ && c.created_;
    if (want && !c.activeEnabled_) {
        c.activeEnabled_ = true;
        c.OnEnable();
        if (!c.IsAlive() || !c.activeEnabled_) return;
        // A first enable joins the lists only after OnStart; a later one rejoins them at once.
        if (!c.started_) QueueStart(c);
        else AddToLists(c);
    } else if (!want && c.activeEnabled_) {
        c.activeEnabled_ = false;
        RemoveFromLists(c);
        c.OnDisable();
        if (!c.IsAlive()) return;
    }
    // Sequences end when the object goes inactive. Disabling just the component leaves them
    // running.
    if (!object.activeInHierarchy_) c.sequences_.StopAll();
}

void Runtime::QueueStart(Component& c) {
    // A component enabled, disabled and enabled again before its start still has one queue entry.
    if (c.startQueued_) return;
    c.startQueued_ = true;
    startQueue_.emplace_back(&c);
}

// Gives the component at most one entry per phase; a listIndex_ of 0 or more means it is already
// in.
void Runtime::AddToLists(Component& c) {
    for (int phase = 0; phase < 3; ++phase) {
        if ((c.overridesMissing_ & kPhaseBit[phase]) || c.listIndex_[phase] >= 0) continue;
        c.listIndex_[phase] = static_cast<int32_t>(lists_[phase].items.size());
        lists_[phase].items.push_back(&c);
    }
}

void Runtime::RemoveFromLists(Component& c) {
    for (int phase = 0; phase < 3; ++phase) {
        if (c.listIndex_[phase] < 0) continue;
        // Nulled, not erased: RunList may be walking this list, and the other components'
        // listIndex_ must stay right.
        lists_[phase].items[c.listIndex_[phase]] = nullptr;
        lists_[phase].dirty = true;
        c.listIndex_[phase] = -1;
    }
}

// Runs OnStart without waiting for the queue. A component that has already started gets it again
// and keeps its list entries as they are.
void Runtime::StartNow(Component& c) {
    if (c.started_) {
        c.OnStart();
        return;
    }
    c.started_ = true; // a queued start finds it started and passes it by
    c.OnStart();
    if (c.IsAlive() && c.activeEnabled_) AddToLists(c);
}

void Runtime::RunStarts() {
    // Takes only the starts queued on entry. If three are queued and one of their hooks queues a
    // fourth, three run now and the fourth moves to the front for the next frame.
    const size_t n = startQueue_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = startQueue_[i].Get();
        if (!c) continue;
        c->startQueued_ = false;
        // A component disabled before its start is dropped here with started_ still false, so
        // enabling it again queues it anew.
        if (c->started_ || !c->activeEnabled_) continue;
        c->started_ = true;
        c->OnStart();
        if (c->IsAlive() && c->activeEnabled_) AddToLists(*c);
    }
    startQueue_.erase(startQueue_.begin(), startQueue_.begin() + static_cast<std::ptrdiff_t>(n));
}

void Runtime::RunList(int phase) {
    UpdateList& list = lists_[phase];
    // Components added by hooks during this pass lie beyond n and are first called in the next
    // one.
    const size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list.items[i];
        if (!c) continue;
        // The flag is read for each component, so a hook that pauses the game also holds back the
        // rest of this pass.
        if (time_.paused && !c->RunsWhilePaused()) continue;
        // The hook may destroy c, but its memory lasts until FreeDestroyed, so its flags can still
        // be read afterwards.
        switch (phase) {
        case kFramePhase: c->OnFrame(); break;
        case kLatePhase: c->OnLateFrame(); break;
        default: c->OnPhysicsStep(); break;
        }
        // The base hook marks itself as not overridden; such components leave the list.
        if ((c->overridesMissing_ & kPhaseBit[phase]) && list.items[i] == c) {
            list.items[i] = nullptr;
            c->listIndex_[phase] = -1;
            list.dirty = true;
        }
    }
    CompactList(phase);
}

// Closes the gaps without changing the order: A, null, B becomes A, B, and B's listIndex_ goes
// from 2 to 1.
void Runtime::CompactList(int phase) {
    UpdateList& list = lists_[phase];
    if (!list.dirty) return;
    list.dirty = false;
    size_t w = 0;
    for (size_t i = 0; i < list.items.size(); ++i) {
        if (Component* c = list.items[i]) {
            c->listIndex_[phase] = static_cast<int32_t>(w);
            list.items[w++] = c;
        }
    }
    list.items.resize(w);
}

void Runtime::Destroy(GameObject* object) {
    if (!object || !object->IsAlive()) return;
    // Goes through the object's own runtime, which need not be the current one.
    object->runtime_->DestroyObject(*object);
}

void Runtime::Destroy(Component* component) {
    if (!component || !component->IsAlive()) return;
    component->owner_->runtime_->DestroyComponent(*component);
}

void Runtime::DestroyObject(GameObject& object) {
    // Everything in the subtree reads as gone before any hook runs.
    struct Mark {
        static void All(GameObject& o) {
            o.MarkDestroyed();
            for (auto& c : o.components_) c->MarkDestroyed();
            for (auto& ch : o.children_) All(*ch);
        }
    };
    Mark::All(object);
    // Out of the tree and into the grave before the hooks: they no longer find the object among
    // the roots or its parent's children, yet its memory stays valid while they run.
    std::unique_ptr<GameObject> owned = DetachFromTree(object);
    GameObject* keep = owned.get();
    if (owned) graveObjects_.push_back(std::move(owned));

    struct Hooks {
        // Every component of an object is disabled before the first OnDestroy, and an object is
        // finished before its children.
        static void Run(Runtime& rt, GameObject& o) {
            for (size_t i = 0; i < o.components_.size(); ++i) {
                Component& c = *o.components_[i];
                rt.RemoveFromLists(c);
                if (c.activeEnabled_) {
                    c.activeEnabled_ = false;
                    c.OnDisable();
                }
                c.sequences_.StopAll();
            }
            for (size_t i = 0; i < o.components_.size(); ++i) {
                Component& c = *o.components_[i];
                // A component whose object was never active had no OnCreate, so it gets no
                // OnDestroy either.
                if (c.created_) {
                    c.created_ = false;
                    c.OnDestroy();
                }
                // Stopped a second time because OnDestroy may have started new sequences.
                c.sequences_.StopAll();
            }
            o.activeInHierarchy_ = false;
            for (size_t i = 0; i < o.children_.size(); ++i) Run(rt, *o.children_[i]);
        }
    };
    if (keep) Hooks::Run(*this, *keep);
}

void Runtime::DestroyComponent(Component& c) {
    c.MarkDestroyed();
    GameObject& object = *c.owner_;
    auto& list = object.components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        // Ownership passes to the grave, which keeps c valid for the hooks below.
        graveComponents_.push_back(std::move(*it));
        list.erase(it);
    }
    RemoveFromLists(c);
    if (c.activeEnabled_) {
        c.activeEnabled_ = false;
        c.OnDisable();
    }
    c.sequences_.StopAll();
    if (c.created_) {
        c.created_ = false;
        c.OnDestroy();
    }
    c.sequences_.StopAll();
}

void Runtime::DontDestroyOnLoad(GameObject* object) {
    if (!object || !object->IsAlive()) return;
    // Scene loads destroy whole roots, so the mark goes on the root and keeps its entire tree.
    GameObject& r = object->root();
    r.surviveSceneLoads_ = true;
    r.sceneId_ = 0;
}

// Null and repeated systems are ignored. The others are called in the order they were added,
// through plain pointers, so a system must be removed before it is deleted.
void Runtime::AddSystem(RuntimeSystem* system) {
    if (system && std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void Runtime::RemoveSystem(RuntimeSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

float Runtime::SanitizeFrameTime(float dt) {
    float clamped = dt;
    // NaN and both infinities become the minimum, so positive infinity is not treated as a long
    // frame.
    if (!std::isfinite(dt) || dt < kMinFrameTime) clamped = kMinFrameTime;
    else if (dt > kMaxFrameTime) clamped = kMaxFrameTime;
    if (clamped != dt && !loggedBadFrameTime_ && !(dt > kMaxFrameTime && std::isfinite(dt) && dt < 10.0f)) {
        // A long frame (a stall) is routine; a zero, negative, non-finite or absurd one is worth a line.
        loggedBadFrameTime_ = true;
        Log::WarningF("frame time {} is out of range; clamped to {} s (logged once)", dt, clamped);
    }
    return clamped;
}

void Runtime::Step(float frameTime) {
    Runtime* previous = current_;
    current_ = this;
    const float wallDt = SanitizeFrameTime(frameTime);
    // Sampled once: a hook that pauses during this frame does not change its time step, physics or
    // sequences.
    const bool paused = time_.paused;
    const float dt = paused ? 0.0f : wallDt;
    ++time_.frameCount;
    time_.deltaTime = dt;
    time_.time += dt;
    time_.unscaledDeltaTime = wallDt;
    time_.unscaledTime += wallDt;
    time_.realtimeSinceStartup = deterministic_ ? time_.time : WallSeconds();
    clock_.frame = time_.frameCount;
    clock_.time = time_.time;

    for (RuntimeSystem* s : systems_) s->OnPollInput(*this);

    // Loading ahead of RunStarts lets the new scene's components start in this same frame. The
    // physics steps between the two do not reach them yet.
    if (pendingLoad_) CompleteSceneLoad();

    physicsAccumulator_ += dt;
    const double step = time_.fixedDeltaTime;
    int steps = 0;
    // The 1e-7 lets a step run when rounding leaves the sum just short of it. With a step of 0.02
    // s and frames of 0.03 s, one step runs and leaves 0.01, then two run and leave about 0, if
    // the step limit allows two.
    while (!paused && physicsAccumulator_ + 1e-7 >= step && steps < kMaxPhysicsSteps) {
        physicsAccumulator_ -= step;
        time_.fixedTime += step;
        time_.inPhysicsStep = true;
        for (RuntimeSystem* s : systems_) s->BeforePhysicsStep(*this);
        RunList(kPhysicsPhase);
        for (RuntimeSystem* s : systems_) s->AfterPhysicsStep(*this);
        ++clock_.physicsSteps;
        scheduler_.ResumePhysicsStep();
        time_.inPhysicsStep = false;
        ++steps;
    }
    // At the limit a backlog of more than one step is dropped, so one slow frame does not load the
    // following ones with catch-up steps.
    if (steps == kMaxPhysicsSteps && physicsAccumulator_ > step) physicsAccumulator_ = 0;
    // The tolerance above can take the remainder slightly below zero.
    if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;

    // Starts come before the frame hooks, so a component gets its first OnFrame in the frame of
    // its OnStart.
    RunStarts();
    RunList(kFramePhase);
    if (!paused) scheduler_.ResumeDue();
    RunList(kLatePhase);
    for (RuntimeSystem* s : systems_) s->OnRender(*this);
    if (!paused) scheduler_.ResumeEndOfFrame();
    // Follows the last sequences of the frame. Systems in OnFrameEnd can no longer use plain
    // pointers to objects destroyed earlier.
    FreeDestroyed();
    for (RuntimeSystem* s : systems_) s->OnFrameEnd(*this);
    // Restores the outer runtime after a nested step; if none was current, this one stays so.
    current_ = previous ? previous : this;
}

void Runtime::FreeDestroyed() {
    // Freeing runs destructors that may destroy more; loop until nothing is left. The swap buffers
    // keep their capacity, so a warm frame allocates nothing here.
    while (!graveObjects_.empty() || !graveComponents_.empty()) {
        freeingObjects_.swap(graveObjects_);
        freeingComponents_.swap(graveComponents_);
        freeingComponents_.clear();
        freeingObjects_.clear();
    }
    if (rootsDirty_) {
        rootsDirty_ = false;
        // Live roots slide down in order and get their new index: A, null, C becomes A, C, with C
        // at 1.
        size_t w = 0;
        for (size_t i = 0; i < roots_.size(); ++i) {
            if (!roots_[i]) continue;
            roots_[i]->rootIndex_ = static_cast<int32_t>(w);
            if (w != i) roots_[w] = std::move(roots_[i]);
            ++w;
        }
        roots_.resize(w);
    }
}

// Queues the load for the next Step. An unknown index returns an operation that is already done
// and failed, and leaves an earlier pending load in place.
std::shared_ptr<SceneLoadOperation> Runtime::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->buildIndex = buildIndex;
    const auto info = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.buildIndex == buildIndex; });
    if (info == scenes_.end()) {
        Log::ErrorF("scene with build index {} is not in the scene list", buildIndex);
        ++sceneLoadFailures_;
        op->isDone = op->failed = true;
        return op;
    }
    if (pendingLoad_) {
        Log::WarningF("scene load of build index {} replaces the pending load of {}", buildIndex,
                      pendingLoad_->buildIndex);
        pendingLoad_->isDone = pendingLoad_->failed = true;
    }
    pendingLoad_ = op;
    if (scenePreparer_) scenePreparer_(*info);
    return op;
}

// Loads at once, within the caller's own hook if there is one, and replaces a pending load.
bool Runtime::LoadScene(int buildIndex) {
    auto op = LoadSceneAsync(buildIndex);
    if (op->failed) return false;
    CompleteSceneLoad();
    return !op->failed;
}

void Runtime::CompleteSceneLoad() {
    // Taken out first, so that a load requested by a hook or the loader below becomes a new
    // pending one.
    std::shared_ptr<SceneLoadOperation> op = std::move(pendingLoad_);
    pendingLoad_.reset();
    if (!op) return;
    const SceneInfo* info = nullptr;
    for (const auto& s : scenes_)
        if (s.buildIndex == op->buildIndex) info = &s;
    for (RuntimeSystem* s : systems_) s->OnSceneUnloading(*this);
    // The size is read again on each turn, so roots created by OnDestroy hooks are destroyed too
    // unless they are marked to survive.
    for (size_t i = 0; i < roots_.size(); ++i) {
        GameObject* r = roots_[i].get();
        if (r && !r->surviveSceneLoads_) Destroy(r);
    }
    // Raised before the loader runs, because AttachRoot stamps new roots with this id.
    ++activeSceneId_;
    activeScene_ = op->buildIndex;
    // Without a loader, a listed scene counts as loaded. On failure the old scene is already gone,
    // and systems still get OnSceneLoaded.
    bool ok = info && sceneLoader_ ? sceneLoader_(*this, *info) : (info != nullptr);
    if (!ok) {
        Log::ErrorF("scene {} (build index {}) failed to load", info ? info->name : "?", op->buildIndex);
        ++sceneLoadFailures_;
    }
    op->failed = !ok;
    op->isDone = true;
    for (RuntimeSystem* s : systems_) s->OnSceneLoaded(*this, op->buildIndex);
}

// Gathers handles to all components first, those on inactive objects included, and then calls f. A
// component destroyed by an earlier call is skipped, and one added meanwhile is not visited.
template <typename F> void Runtime::ForEachLiveComponent(F&& f) {
    std::vector<Handle<Component>> all;
    struct Walk {
        static void In(GameObject& o, std::vector<Handle<Component>>& out) {
            for (size_t i = 0; i < o.componentCount(); ++i) out.emplace_back(o.component(i));
            for (size_t i = 0; i < o.childCount(); ++i) In(*o.child(i), out);
        }
    };
    for (auto& r : roots_)
        if (r) Walk::In(*r, all);
    for (auto& h : all)
        if (Component* c = h.Get()) f(*c);
}

void Runtime::SendAppQuit() {
    ForEachLiveComponent([](Component& c) { ComponentHooks::AppQuit(c); });
}
void Runtime::SendAppFocus(bool focused) {
    ForEachLiveComponent([&](Component& c) { ComponentHooks::AppFocus(c, focused); });
}
void Runtime::SendAppPause(bool paused) {
    ForEachLiveComponent([&](Component& c) { ComponentHooks::AppPause(c, paused); });
}

} // namespace engine
