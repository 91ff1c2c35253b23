#pragma once
// A slide-in of an interface element: from pos0/scale0 to pos1/scale1 over animTime, started by its
// menu when it opens. Runs by interface time, so it plays on the pause menu too.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "math/Types.h"

class ProgramAnim : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ProgramAnim>& t) {
        t.Field("animPos", &ProgramAnim::animPos);
        t.Field("animScale", &ProgramAnim::animScale);
        t.Field("pos0", &ProgramAnim::pos0);
        t.Field("pos1", &ProgramAnim::pos1);
        t.Field("scale0", &ProgramAnim::scale0);
        t.Field("scale1", &ProgramAnim::scale1);
        t.Field("animTime", &ProgramAnim::animTime);
    }
    std::string_view TypeName() const override { return "ProgramAnim"; }
    bool RunsWhilePaused() const override { return true; }

    bool animPos = false, animScale = false;
    engine::Vec3 pos0{0.0f}, pos1{0.0f};       // local positions
    engine::Vec3 scale0{1.0f}, scale1{1.0f};   // local scales
    float animTime = 1;                        // seconds, > 0
    double endTime = 0;                        // interface time the animation ends
    float t = 1;                               // [0, 1]; 1: finished

    void DoInAnim();

protected:
    void OnFrame() override;
};
