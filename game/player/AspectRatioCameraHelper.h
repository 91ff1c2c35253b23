#pragma once
// Adapts the camera's field of view, and the placement of two side objects, to the screen's aspect
// ratio once, when first active: 4:3 and narrower take the iPad values, 16:9 the iPhone values,
// 19.5:9 and wider the iPhoneX values, blended linearly in between. A screen too narrow to show
// `minHalfWidth` either side of the point the camera looks at (a phone held upright) also has the
// camera backed off along its view until it does: the same look, the room seen wider.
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
    // Units of ground seen either side of the middle of the screen at the point looked at, at
    // least; 0 leaves the camera where the rig puts it. Wide screens already see more.
    float minHalfWidth = 0; // units, >= 0

    static void Describe(engine::TypeBuilder<AspectRatioCameraHelper>& t);
    std::string_view TypeName() const override { return "AspectRatioCameraHelper"; }

    // The field of view for an aspect ratio (what first activation applies).
    float FieldOfViewFor(float aspect) const;
    // How far from the point it looks at the camera stands for an aspect ratio, given the distance
    // it was placed at: that one, or further when the screen is too narrow for minHalfWidth.
    float ViewDistanceFor(float aspect, float placedDistance) const;
    void Apply();

protected:
    void OnCreate() override;
    void OnStart() override { Apply(); }

private:
    void Place(engine::GameObject* obj, engine::GameObject* a, engine::GameObject* b, float t);
};
