/*
 * Passes a component's switch and sequences on to its owner's runtime, which does the scheduling.
 */
#include "core/Component.h"

#include "core/GameObject.h"
#include "core/Runtime.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // While the runtime is building, or without a live, attached component, only the flag changes.
    if (IsAlive() && owner_ && !owner_->runtime().Building()) owner_->runtime().UpdateComponent(*this);
}

// Reads what the runtime last applied, so it can differ from enabled_ during building.
bool Component::isActiveAndEnabled() const { return activeEnabled_; }

SequenceHandle Component::StartSequence(Sequence sequence) {
    // Like an inactive host, a destroyed one runs nothing.
    if (!IsAlive() || !owner_->activeInHierarchy()) return {};
    return owner_->runtime().sequences().Start(sequences_, std::move(sequence));
}

void Component::StopSequence(SequenceHandle& handle) { SequenceScheduler::Stop(handle); }

void Component::StopAllSequences() { sequences_.StopAll(); }

} // namespace engine
