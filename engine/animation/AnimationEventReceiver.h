#pragma once
// Implemented by components that take clip events: when a playing state's clip passes an event's
// time, its controller offers the event to every receiver on the controller's object, in component
// order. A receiver answers true when it knows the function.
#include <string_view>

#include "animation/AnimatorControllerDef.h"

namespace engine {

class AnimationEventReceiver {
public:
    virtual bool OnAnimationEvent(const AnimEventDef& event) = 0;

protected:
    ~AnimationEventReceiver() = default;
};

} // namespace engine
