#pragma once
// Adapts the camera's field of view, and the placement of two side objects, to the screen's aspect
// ratio once, when first active: 4:3 and narrower take the iPad values, 16:9 the iPhone values,
// 19.5:9 and wider the iPhoneX values, blended linearly in between.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"

namespace engine {
class GameObject;
}

class AspectRatioCameraHelper : public engine::Component {
public:
    static constexpr float iPadRatio = 1.33333f;
    static constexpr float iPhoneRatio = 1.77777f;
    static constexpr float iPhoneXRatio = 2.166666f;

    float iPadFieldOfView = 60, iPhoneFieldOfView = 50, iPhoneXFieldOfView = 45; // degrees
    engine::Handle<engine::GameObject> rightMoveObj, leftMoveObj;
    engine::Handle<engine::GameObject> iPadRightTrans, iPhoneRightTrans, iPhoneXRightTrans;
    engine::Handle<engine::GameObject> iPadLeftTrans, iPhoneLeftTrans, iPhoneXLeftTrans;
    float aspRatio = 16.0f / 9.0f; // screen width / height

    static void Describe(engine::TypeBuilder<AspectRatioCameraHelper>& t);
    std::string_view TypeName() const override { return "AspectRatioCameraHelper"; }

    // The field of view for an aspect ratio (what first activation applies).
    float FieldOfViewFor(float aspect) const;
    void Apply();

protected:
    void OnCreate() override;
    void OnStart() override { Apply(); }

private:
    void Place(engine::GameObject* obj, engine::GameObject* a, engine::GameObject* b, float t);
};
