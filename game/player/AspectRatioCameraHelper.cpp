/*
 * Fits the camera and two side objects to the screen shape. OnCreate measures the aspect ratio and
 * OnStart applies it, so a later change of screen size has no effect unless aspRatio is updated
 * and Apply is called again. Apply places the side objects, sets the field of view, and last moves
 * the camera back along its view if the screen is too narrow.
 */
#include "player/AspectRatioCameraHelper.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "input/Input.h"
#include "math/MathUtil.h"
#include "render/CameraComponent.h"

using engine::MathUtil;

void AspectRatioCameraHelper::Describe(engine::TypeBuilder<AspectRatioCameraHelper>& t) {
    t.Field("iPadFieldOfView", &AspectRatioCameraHelper::iPadFieldOfView);
    t.Field("iPhoneFieldOfView", &AspectRatioCameraHelper::iPhoneFieldOfView);
    t.Field("iPhoneXFieldOfView", &AspectRatioCameraHelper::iPhoneXFieldOfView);
    t.Field("rightMoveObj", &AspectRatioCameraHelper::rightMoveObj);
    t.Field("leftMoveObj", &AspectRatioCameraHelper::leftMoveObj);
    t.Field("iPadRightTrans", &AspectRatioCameraHelper::iPadRightTrans);
    t.Field("iPhoneRightTrans", &AspectRatioCameraHelper::iPhoneRightTrans);
    t.Field("iPhoneXRightTrans", &AspectRatioCameraHelper::iPhoneXRightTrans);
    t.Field("iPadLeftTrans", &AspectRatioCameraHelper::iPadLeftTrans);
    t.Field("iPhoneLeftTrans", &AspectRatioCameraHelper::iPhoneLeftTrans);
    t.Field("iPhoneXLeftTrans", &AspectRatioCameraHelper::iPhoneXLeftTrans);
    t.Field("minHalfWidth", &AspectRatioCameraHelper::minHalfWidth);
}

void AspectRatioCameraHelper::OnCreate() {
    const engine::Vec2 screen = engine::Input::screenSize();
    // A screen without height leaves the default of 16:9 in place and avoids a division by zero.
    if (screen.y > 0) aspRatio = screen.x / screen.y;
}

float AspectRatioCameraHelper::FieldOfViewFor(float aspect) const {
    if (aspect > iPhoneRatio) {
        // At an aspect of 2.0, t is about 0.57, which turns the default 50 and 45 degrees into
        // about 47.1.
        const float t = MathUtil::InverseLerp(iPhoneRatio, iPhoneXRatio, aspect);
        return MathUtil::Lerp(iPhoneFieldOfView, iPhoneXFieldOfView, t);
    }
    if (aspect > iPadRatio) {
        // At an aspect of 1.5, t is about 0.375, which turns the default 60 and 50 degrees into
        // about 56.25.
        const float t = MathUtil::InverseLerp(iPadRatio, iPhoneRatio, aspect);
        return MathUtil::Lerp(iPadFieldOfView, iPhoneFieldOfView, t);
    }
    return iPadFieldOfView;
}

float AspectRatioCameraHelper::ViewDistanceFor(float aspect, float placedDistance) const {
    // The field of view is vertical, hence the factor of the aspect. At 60 degrees and an aspect
    // of 0.5 this is about 0.289, so a minHalfWidth of 5 needs about 17.3 units: a camera placed
    // at 12 moves out to that, one placed at 20 stays.
    const float across = std::tan(glm::radians(FieldOfViewFor(aspect)) * 0.5f) * aspect; // half-width per unit away
    if (minHalfWidth <= 0 || across <= 0) return placedDistance;
    return std::max(placedDistance, minHalfWidth / across);
}

void AspectRatioCameraHelper::Place(engine::GameObject* obj, engine::GameObject* a, engine::GameObject* b, float t) {
    // Without a first marker the object stays where it is; without a second it goes exactly to the
    // first, whatever t is.
    if (!obj || !a) return;
    const engine::Vec3 from = a->transform().position();
    const engine::Vec3 to = b ? b->transform().position() : from;
    obj->transform().SetPosition(MathUtil::Lerp(from, to, t));
}

void AspectRatioCameraHelper::Apply() {
    // The iPad spots are set first and stand for 4:3 and narrower. They also remain in force when
    // a wider band lacks its first marker.
    Place(rightMoveObj.Get(), iPadRightTrans.Get(), nullptr, 0);
    Place(leftMoveObj.Get(), iPadLeftTrans.Get(), nullptr, 0);
    if (aspRatio > iPhoneRatio) {
        const float t = MathUtil::InverseLerp(iPhoneRatio, iPhoneXRatio, aspRatio);
        Place(rightMoveObj.Get(), iPhoneRightTrans.Get(), iPhoneXRightTrans.Get(), t);
        Place(leftMoveObj.Get(), iPhoneLeftTrans.Get(), iPhoneXLeftTrans.Get(), t);
    } else if (aspRatio > iPadRatio) {
        const float t = MathUtil::InverseLerp(iPadRatio, iPhoneRatio, aspRatio);
        Place(rightMoveObj.Get(), iPadRightTrans.Get(), iPhoneRightTrans.Get(), t);
        Place(leftMoveObj.Get(), iPadLeftTrans.Get(), iPhoneLeftTrans.Get(), t);
    }
    if (auto* camera = gameObject().GetComponent<engine::CameraComponent>()) camera->fieldOfView = FieldOfViewFor(aspRatio);

    // Backing off keeps the point looked at (where the view meets the rig's ground, y = 0 under
    // the rig) in the middle of the screen, so the rig's follow and bounds frame as before.
    engine::Transform& t = transform();
    const engine::Vec3 forward = t.localRotation() * engine::Vec3(0, 0, 1);
    // A level or upward view never meets the ground ahead, and the division below would blow up or
    // turn negative. A camera at or below the ground has no such point either.
    if (minHalfWidth <= 0 || forward.y > -1e-3f || t.localPosition().y <= 0) return;
    // Distance along the view to the ground: from a height of 10 with forward.y at -0.5 it is 20
    // units.
    const float placed = -t.localPosition().y / forward.y;
    const engine::Vec3 lookedAt = t.localPosition() + forward * placed;
    // When no backing off is needed this gives back the same position. Applying it twice does not
    // add up, since the second call receives the longer distance as the placed one.
    t.SetLocalPosition(lookedAt - forward * ViewDistanceFor(aspRatio, placed));
}
