/*
 * Runs one state machine per layer over a definition that the controller points to but does not
 * change. SetDefinition sizes the parameter values and layer states to match that definition, and
 * the index lookups elsewhere rely on the match. The setters only store values, which Advance
 * reads when OnFrame calls it with the frame time. Layer by layer, Advance takes transitions, adds
 * to the clip time, then sends the events the clip passed. Receivers run in the middle of this and
 * may swap the definition, so the loops compare def_ with a saved pointer after sending.
 */
#include "animation/AnimationController.h"

#include <algorithm>
#include <cmath>

#include "animation/AnimationEventReceiver.h"
#include "animation/AnimatorControllerLibrary.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Time.h"

namespace engine {

namespace {
// Loops of a short clip whose events one advance may send; a long frame over a tiny clip would
// otherwise flood the receivers.
constexpr int kMaxLoopsPerAdvance = 8;
} // namespace

// A definition set directly before creation wins over the path. With no definition the component
// stays idle: setters are ignored, getters give zero and Advance returns at once.
void AnimationController::OnCreate() {
    if (def_ || controller.empty()) return;
    if (AnimatorControllerLibrary* library = AnimatorControllerLibrary::Current()) {
        SetDefinition(library->Load(controller));
    } else {
        Log::ErrorF("{}: animation controller '{}' cannot be loaded: no controller library", gameObject().name(),
                    controller);
    }
}

// SetDefinition clears these vectors, which keeps their capacity, so a definition with up to 32
// parameters and 4 layers needs no new allocation.
AnimationController::AnimationController() {
    values_.reserve(32);
    layers_.reserve(4);
}

// Restarts everything: parameter values return to their defaults and each layer to its default
// state at time 0. The pointer is kept and not owned, so the definition must outlive its use here.
// Null leaves no layers.
void AnimationController::SetDefinition(const AnimatorControllerDef* def) {
    def_ = def;
    values_.clear();
    layers_.clear();
    if (!def_) return;
    values_.reserve(def_->parameters.size());
    // All types share one float array, so defaults are normalised here: a bool default of 0.5
    // becomes 1 and an int default of 2.6 becomes 3.
    for (const AnimParamDef& p : def_->parameters)
        values_.push_back(p.type == AnimParamType::Bool || p.type == AnimParamType::Trigger
                              ? (p.defaultValue != 0 ? 1.0f : 0.0f)
                              : (p.type == AnimParamType::Int ? std::round(p.defaultValue) : p.defaultValue));
    layers_.reserve(def_->layers.size());
    for (const AnimLayerDef& l : def_->layers) layers_.push_back({l.defaultState, 0.0f, l.weight});
}

// A name declared with another type also gives -1, so SetBool on a trigger is ignored just like an
// unknown name.
int AnimationController::ParamIndex(std::string_view name, AnimParamType type) const {
    if (!def_) return -1;
    const int i = def_->FindParameter(name);
    if (i < 0 || def_->parameters[static_cast<size_t>(i)].type != type) return -1;
    return i;
}

void AnimationController::SetBool(std::string_view name, bool value) {
    if (int i = ParamIndex(name, AnimParamType::Bool); i >= 0) values_[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}
void AnimationController::SetInteger(std::string_view name, int32_t value) {
    if (int i = ParamIndex(name, AnimParamType::Int); i >= 0) values_[static_cast<size_t>(i)] = static_cast<float>(value);
}
void AnimationController::SetFloat(std::string_view name, float value) {
    if (int i = ParamIndex(name, AnimParamType::Float); i >= 0) values_[static_cast<size_t>(i)] = value;
}
void AnimationController::SetTrigger(std::string_view name) {
    if (int i = ParamIndex(name, AnimParamType::Trigger); i >= 0) values_[static_cast<size_t>(i)] = 1.0f;
}
void AnimationController::ResetTrigger(std::string_view name) {
    if (int i = ParamIndex(name, AnimParamType::Trigger); i >= 0) values_[static_cast<size_t>(i)] = 0.0f;
}
bool AnimationController::GetBool(std::string_view name) const {
    const int i = ParamIndex(name, AnimParamType::Bool);
    if (i < 0) {
        // Triggers can be read as bools too: true means set and not yet consumed.
        const int t = ParamIndex(name, AnimParamType::Trigger);
        return t >= 0 && values_[static_cast<size_t>(t)] != 0;
    }
    return values_[static_cast<size_t>(i)] != 0;
}
int32_t AnimationController::GetInteger(std::string_view name) const {
    const int i = ParamIndex(name, AnimParamType::Int);
    return i < 0 ? 0 : static_cast<int32_t>(values_[static_cast<size_t>(i)]);
}
float AnimationController::GetFloat(std::string_view name) const {
    const int i = ParamIndex(name, AnimParamType::Float);
    return i < 0 ? 0.0f : values_[static_cast<size_t>(i)];
}
bool AnimationController::HasParameter(std::string_view name) const { return def_ && def_->FindParameter(name) >= 0; }

float AnimationController::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)].weight : 0.0f;
}
// The weight is only stored. Advance does not look at it, so a layer at weight 0 still takes
// transitions and sends events.
void AnimationController::SetLayerWeight(int layer, float weight) {
    if (layer >= 0 && layer < layerCount()) layers_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

std::string_view AnimationController::CurrentStateName(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    // A valid layer index implies def_ is set, because layers_ is filled only from a definition.
    // The view points into that definition and lasts only as long as it does.
    return def_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(layers_[static_cast<size_t>(layer)].state)].name;
}
float AnimationController::CurrentStateLength(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0.0f;
    return def_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(layers_[static_cast<size_t>(layer)].state)].length;
}
float AnimationController::CurrentStateTime(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)].time : 0.0f;
}
float AnimationController::CurrentNormalizedTime(int layer) const {
    const float length = CurrentStateLength(layer);
    // A 2 second clip at time 5 gives 2.5: two full loops and half of the third.
    return length > 0 ? CurrentStateTime(layer) / length : 0.0f;
}

// Skips conditions and exit times and leaves triggers set. Playing the state the layer is already
// in restarts it.
bool AnimationController::Play(std::string_view stateName, int layer) {
    if (layer < 0 || layer >= layerCount()) return false;
    const int state = def_->layers[static_cast<size_t>(layer)].FindState(stateName);
    if (state < 0) return false;
    Enter(layers_[static_cast<size_t>(layer)], state);
    return true;
}

// All conditions must hold. An empty list holds, which lets a transition depend on its exit time
// alone.
bool AnimationController::ConditionsHold(const AnimTransitionDef& t) const {
    for (const AnimConditionDef& c : t.conditions) {
        const float v = values_[static_cast<size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
        case AnimConditionMode::If: ok = v != 0; break;
        case AnimConditionMode::IfNot: ok = v == 0; break;
        case AnimConditionMode::Greater: ok = v > c.threshold; break;
        case AnimConditionMode::Less: ok = v < c.threshold; break;
        // Int values are stored as whole numbers, so the threshold is rounded to match: 2.4
        // compares as 2.
        case AnimConditionMode::Equals: ok = v == std::round(c.threshold); break;
        case AnimConditionMode::NotEqual: ok = v != std::round(c.threshold); break;
        }
        if (!ok) return false;
    }
    return true;
}

void AnimationController::ConsumeTriggers(const AnimTransitionDef& t) {
    for (const AnimConditionDef& c : t.conditions)
        if (def_->parameters[static_cast<size_t>(c.parameter)].type == AnimParamType::Trigger)
            values_[static_cast<size_t>(c.parameter)] = 0.0f;
}

void AnimationController::Enter(LayerState& layer, int state) {
    layer.state = state;
    layer.time = 0.0f;
}

// Offers the event in component order and stops at the first receiver that answers true. The count
// is read again on each turn because a receiver may change the component list.
void AnimationController::Dispatch(const AnimEventDef& event) {
    GameObject& object = gameObject();
    for (size_t i = 0; i < object.componentCount(); ++i) {
        Component* c = object.component(i);
        if (!c->IsAlive()) continue;
        if (auto* receiver = ComponentCast<AnimationEventReceiver>(c))
            if (receiver->OnAnimationEvent(event)) return;
    }
}

// Sends events in the half-open span from `from` up to but not including `to`. An event exactly at
// `to` waits for the next advance, which starts there, so it is not sent twice.
void AnimationController::FireEvents(const AnimStateDef& state, float from, float to) {
    if (state.events.empty() || to <= from) return;
    const AnimatorControllerDef* def = def_;
    if (!state.loop) {
        for (const AnimEventDef& e : state.events) {
            if (e.time >= from && e.time < to) Dispatch(e);
            if (def_ != def) return; // a receiver swapped the controller
        }
        return;
    }
    const float length = state.length;
    // With length 1, going from 0.8 to 2.3 covers loops 0, 1 and 2, with local spans 0.8 to 1, 0
    // to 1 and 0 to 0.3. An event at 0.1 is sent twice, in loops 1 and 2.
    const float firstLoop = std::floor(from / length);
    const float lastLoop = std::floor(to / length);
    int loops = 0;
    // The cap counts from the earliest loop, so the events of later loops are the ones dropped.
    for (float loop = firstLoop; loop <= lastLoop && loops < kMaxLoopsPerAdvance; loop += 1.0f, ++loops) {
        const float base = loop * length;
        const float a = std::max(from, base) - base;
        const float b = std::min(to, base + length) - base;
        for (const AnimEventDef& e : state.events) {
            if (e.time >= a && e.time < b) Dispatch(e);
            if (def_ != def) return;
        }
    }
}

// Zero seconds still takes transitions but sends no events.
void AnimationController::Advance(float seconds) {
    if (!def_ || seconds < 0) return;
    // Layers share the parameter values, so a trigger consumed by one layer is already 0 when the
    // next layer tests it.
    for (size_t li = 0; li < layers_.size(); ++li) {
        const AnimLayerDef& layerDef = def_->layers[li];
        // Transitions first, so a trigger set this frame starts its state this frame.
        for (int taken = 0; taken < kMaxTransitionsPerAdvance; ++taken) {
            LayerState& layer = layers_[li];
            const AnimStateDef& cur = layerDef.states[static_cast<size_t>(layer.state)];
            const float normalized = layer.time / cur.length;
            const AnimTransitionDef* chosen = nullptr;
            // The first match in the definition's order wins, so that order is the priority.
            for (const AnimTransitionDef& t : layerDef.transitions) {
                // A negative `from` means any state; such a transition is skipped when it leads to
                // the current state, or it would keep restarting it. A transition with an explicit
                // source may lead back to itself.
                if (t.from >= 0 ? t.from != layer.state : t.to == layer.state) continue;
                if (t.exitTime >= 0 && normalized < t.exitTime) continue;
                if (!ConditionsHold(t)) continue;
                chosen = &t;
                break;
            }
            if (!chosen) break;
            ConsumeTriggers(*chosen);
            // Entering resets the time to 0, so in the next round a transition with an exit time
            // above 0 has to wait.
            Enter(layer, chosen->to);
        }
        LayerState& layer = layers_[li];
        const AnimStateDef& state = layerDef.states[static_cast<size_t>(layer.state)];
        const float from = layer.time;
        layer.time += seconds * speed * state.speed;
        // Non-looping clips hold their end; time keeps counting so exit times past 1 still work.
        const AnimatorControllerDef* def = def_;
        // The times are passed by value because a receiver may call SetDefinition, which rebuilds
        // layers_ and leaves `layer` dangling.
        FireEvents(state, from, layer.time);
        if (def_ != def) return; // a receiver swapped the controller
    }
}

void AnimationController::OnFrame() { Advance(Time::deltaTime()); }

} // namespace engine
