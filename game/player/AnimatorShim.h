#pragma once
// Relays clip events to parameterless handlers: a clip event "TriggerEvent" with an int argument
// invokes events[argument]. Content wires handlers as pairs of an object in the template and a
// function name, which is sent as a clip event to the receivers on that object.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "animation/AnimationEventReceiver.h"
#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"

namespace engine {
class GameObject;
}

class AnimatorShim : public engine::Component, public engine::AnimationEventReceiver {
public:
    std::vector<std::function<void()>> events;
    // Content handlers, appended to `events` at creation: eventTargets[i] (this object when the
    // list is shorter) receives eventFunctions[i].
    std::vector<engine::Handle<engine::GameObject>> eventTargets;
    std::vector<std::string> eventFunctions;

    static void Describe(engine::TypeBuilder<AnimatorShim>& t);
    std::string_view TypeName() const override { return "AnimatorShim"; }

    // Invokes events[index]; an index outside the list is ignored.
    void TriggerEvent(int index);
    bool OnAnimationEvent(const engine::AnimEventDef& event) override;

protected:
    void OnCreate() override;
};
