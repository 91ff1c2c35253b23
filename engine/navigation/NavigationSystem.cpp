/*
 * Ties a NavigationWorld to a runtime and drives its agents. Construction enters the system in a
 * process-wide list, which For searches, and in the runtime's own systems; destruction undoes
 * both. Each frame OnPollInput runs Step, which updates the world between the agents' BeforeStep
 * and AfterStep.
 */
#include "navigation/NavigationSystem.h"

#include <algorithm>

#include "core/Runtime.h"
#include "navigation/NavAgent.h"

namespace engine {
namespace {
// Few runtimes live at once (one per game, one per test), so a list serves the lookup.
std::vector<NavigationSystem*>& Systems() {
    static std::vector<NavigationSystem*> systems;
    return systems;
}
} // namespace

NavigationSystem::NavigationSystem(Runtime& runtime, NavWorldSettings settings)
    : runtime_(runtime), world_(settings) {
    Systems().push_back(this);
    runtime_.AddSystem(this);
}

NavigationSystem::~NavigationSystem() {
    runtime_.RemoveSystem(this);
    for (NavAgent* a : agents_) a->Forget();
    auto& all = Systems();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

NavigationSystem* NavigationSystem::For(const Runtime* runtime) {
    if (!runtime) return nullptr;
    for (NavigationSystem* s : Systems())
        if (&s->runtime_ == runtime) return s;
    return nullptr;
}

void NavigationSystem::Register(NavAgent& agent) {
    agent.systemIndex_ = static_cast<int>(agents_.size());
    agents_.push_back(&agent);
}

void NavigationSystem::Unregister(NavAgent& agent) {
    const int i = agent.systemIndex_;
    if (i < 0 || static_cast<size_t>(i) >= agents_.size() || agents_[static_cast<size_t>(i)] != &agent) return;
    // The last agent fills the gap, so the others keep their indices: removing index 1 of 4 moves
    // index 3 to 1. The agent's own index is reset last because it may itself be the one at the
    // back.
    agents_[static_cast<size_t>(i)] = agents_.back();
    agents_[static_cast<size_t>(i)]->systemIndex_ = i;
    agents_.pop_back();
    agent.systemIndex_ = -1;
}

void NavigationSystem::Step(float dt) {
    for (NavAgent* a : agents_) a->BeforeStep();
    world_.Update(dt);
    for (NavAgent* a : agents_) a->AfterStep();
}

void NavigationSystem::OnPollInput(Runtime& runtime) { Step(runtime.time().deltaTime); }

// Agents and the area table stay; only meshes and build statistics go.
void NavigationSystem::OnSceneUnloading(Runtime&) { world_.Clear(); }

} // namespace engine
