#pragma once
// An animation controller as content describes it: named parameters, and layers of states joined by
// transitions on parameter conditions. There is no skeletal data: a state is a name, a clip length
// and timed events; bodies turn their own pivots and read the controller's state and parameters.
//
// File format (content/Animation/<Name>.json):
//   {"parameters": [{"name": "Speed", "type": "float", "default": 0}, ...],   // bool|int|float|trigger
//    "layers": [{"name": "Base", "weight": 1, "defaultState": "idle",
//                "states": [{"name": "idle", "length": 1, "loop": true, "speed": 1,
//                            "events": [{"time": 0.2, "function": "TriggerEvent", "int": 0,
//                                        "float": 0, "string": ""}]}],
//                "transitions": [{"from": "idle" | "any", "to": "run", "exitTime": 0.9,
//                                 "conditions": [{"parameter": "Speed", "mode": "greater",
//                                                 "threshold": 0.1}]}]}]}
// Condition modes: "if" / "ifNot" (bools and triggers), "greater", "less" (ints and floats),
// "equals", "notEqual" (ints).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimParamType : uint8_t { Bool, Int, Float, Trigger };

struct AnimParamDef {
    std::string name;
    AnimParamType type = AnimParamType::Float;
    float defaultValue = 0; // bools and triggers: non-zero is set
};

// A call made when a state's clip passes `time`: `function` on the receivers of the controller's
// object, with whichever argument the receiver reads.
struct AnimEventDef {
    float time = 0; // clip seconds, [0, length]
    std::string function;
    int32_t intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
};

struct AnimStateDef {
    std::string name;
    float length = 1;  // clip seconds, > 0
    bool loop = false; // a non-looping clip holds its last frame
    float speed = 1;   // playback factor, >= 0
    std::vector<AnimEventDef> events; // sorted by time
};

enum class AnimConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimConditionDef {
    int parameter = -1; // index into the controller's parameters
    AnimConditionMode mode = AnimConditionMode::If;
    float threshold = 0;
};

struct AnimTransitionDef {
    int from = -1; // state index; -1 from any state (never into the state already playing)
    int to = 0;
    // Normalised clip time the source state must have reached; negative for none.
    float exitTime = -1;
    std::vector<AnimConditionDef> conditions; // all must hold; none with an exit time: leave on time
};

struct AnimLayerDef {
    std::string name;
    float weight = 1; // [0, 1]
    int defaultState = 0;
    std::vector<AnimStateDef> states;
    std::vector<AnimTransitionDef> transitions;

    int FindState(std::string_view stateName) const;
};

struct AnimatorControllerDef {
    std::string name;
    std::vector<AnimParamDef> parameters;
    std::vector<AnimLayerDef> layers;

    int FindParameter(std::string_view paramName) const;
    // Parses the JSON text of a controller file. On failure returns false with `error` naming the
    // JSON location and the reason ("/layers/0/states/2/length: expected a number > 0").
    static bool Parse(std::string_view json, AnimatorControllerDef& out, std::string& error);
};

} // namespace engine
