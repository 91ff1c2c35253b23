/*
 * Turns numbered clip events into named ones. OnCreate wraps each content pair in a closure
 * appended to the events list, and a "TriggerEvent" clip event then runs the closure at its int
 * argument.
 */
#include "player/AnimatorShim.h"

#include "core/GameObject.h"

void AnimatorShim::Describe(engine::TypeBuilder<AnimatorShim>& t) {
    t.Field("eventTargets", &AnimatorShim::eventTargets);
    t.Field("eventFunctions", &AnimatorShim::eventFunctions);
}

void AnimatorShim::OnCreate() {
    for (size_t i = 0; i < eventFunctions.size(); ++i) {
        engine::Handle<engine::GameObject> target =
            i < eventTargets.size() ? eventTargets[i] : engine::Handle<engine::GameObject>(&gameObject());
        engine::AnimEventDef event;
        event.function = eventFunctions[i];
        // Appending means indices follow whatever the list already holds: after two existing
        // handlers, the first content pair answers to 2. The handle is resolved at each call, so a
        // vanished target makes the event do nothing.
        events.emplace_back([target, event] {
            engine::GameObject* object = target.Get();
            if (!object) return;
            for (size_t c = 0; c < object->componentCount(); ++c) {
                engine::Component* component = object->component(c);
                if (!component->IsAlive()) continue;
                // Components are asked in order and the first to accept the event ends the search.
                if (auto* receiver = dynamic_cast<engine::AnimationEventReceiver*>(component))
                    if (receiver->OnAnimationEvent(event)) return;
            }
        });
    }
}

void AnimatorShim::TriggerEvent(int index) {
    if (index < 0 || static_cast<size_t>(index) >= events.size()) return;
    if (events[static_cast<size_t>(index)]) events[static_cast<size_t>(index)]();
}

bool AnimatorShim::OnAnimationEvent(const engine::AnimEventDef& event) {
    if (event.function != "TriggerEvent") return false;
    TriggerEvent(event.intParameter);
    // Counts as handled even when the index was out of range.
    return true;
}
