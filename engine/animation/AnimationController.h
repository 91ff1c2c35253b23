#pragma once
// Plays an animation controller (see AnimatorControllerDef.h) on its object: holds the parameter
// values, the layer weights and each layer's current state and clip time, takes transitions whose
// conditions hold, and sends the clip events it passes to the object's AnimationEventReceivers.
// It advances once per frame by the frame time times `speed`.
//
// Parameter names that the controller does not declare are ignored on set and read as zero, so
// code can drive bodies whose controllers leave a parameter out.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "animation/AnimatorControllerDef.h"
#include "core/Component.h"

namespace engine {

class AnimationController : public Component {
public:
    std::string_view TypeName() const override { return "AnimationController"; }
    // Room for a usual controller from the start: characters are often made well before they wake.
    AnimationController();

    // Tunables.
    std::string controller; // resource path of the controller file ("Animation/Jin")
    float speed = 1;        // playback factor, >= 0

    // The definition played; resolved from `controller` at creation, or set directly (tests, tools).
    const AnimatorControllerDef* definition() const { return def_; }
    void SetDefinition(const AnimatorControllerDef* def);

    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int32_t value);
    void SetFloat(std::string_view name, float value);
    // A trigger stays set until a transition consumes it or it is reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name) const;
    int32_t GetInteger(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    int layerCount() const { return static_cast<int>(layers_.size()); }
    float GetLayerWeight(int layer) const;
    // Ignored for a layer that does not exist; clamped to [0, 1].
    void SetLayerWeight(int layer, float weight);

    // The current state of a layer: "" and 0 for a layer that does not exist.
    std::string_view CurrentStateName(int layer) const;
    float CurrentStateLength(int layer) const;
    // Seconds into the current state's clip (growing past the length for looping clips).
    float CurrentStateTime(int layer) const;
    // Clip time over length; the whole part counts the loops played.
    float CurrentNormalizedTime(int layer) const;
    bool IsInState(int layer, std::string_view stateName) const { return CurrentStateName(layer) == stateName; }

    // Jumps a layer to a state at clip time 0; false for an unknown layer or state.
    bool Play(std::string_view stateName, int layer = 0);
    // Advances by `seconds` of clip time (before `speed`): transitions, then events passed.
    void Advance(float seconds);

    // Per-layer transitions taken in one advance, at most; stops transition loops from thrashing.
    static constexpr int kMaxTransitionsPerAdvance = 4;

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    struct LayerState {
        int state = 0;
        float time = 0; // clip seconds since the state was entered
        float weight = 1;
    };

    int ParamIndex(std::string_view name, AnimParamType type) const;
    bool ConditionsHold(const AnimTransitionDef& t) const;
    void ConsumeTriggers(const AnimTransitionDef& t);
    void Enter(LayerState& layer, int state);
    void Dispatch(const AnimEventDef& event);
    void FireEvents(const AnimStateDef& state, float from, float to);

    const AnimatorControllerDef* def_ = nullptr;
    std::vector<float> values_; // per parameter; bools and triggers 0 or 1
    std::vector<LayerState> layers_;
};

} // namespace engine
