/*
 * Works out world values from local ones by walking up the parents on each call; no world value is
 * cached, so a read costs time in proportion to depth. World setters go the other way: they bring
 * the value into the parent's space, store it as a local one and call Touch. A write stamps only
 * the transform written, although it moves everything below it, which is why ChainStamp looks at
 * the whole chain.
 */
#include "core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "core/GameObject.h"
#include "math/Rotation.h"

namespace engine {
namespace {
// An axis with zero scale gives 0 instead of infinity or NaN: (4, 5, 6) over (2, 0, 1) is (2, 0,
// 6).
Vec3 SafeDivide(const Vec3& v, const Vec3& s) {
    return Vec3(s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0);
}
} // namespace

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

Vec3 Transform::localEulerAngles() const { return Rotation::ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(Rotation::Euler(degrees)); }

Vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::GetWorldPose(Vec3& position, Quat& rotation, Vec3& lossyScale) const {
    // Composed in the same order as position(), rotation() and lossyScale(), to the last bit.
    position = localPosition_;
    for (const Transform* t = parent(); t; t = t->parent())
        position = t->localRotation_ * (t->localScale_ * position) + t->localPosition_;
    WorldRotationAndScale(rotation, lossyScale);
}

// Recurses to the root first and multiplies on the way back down, the grouping rotation() and
// lossyScale() use. Multiplying on the way up would group the products differently and could
// change the last bits.
void Transform::WorldRotationAndScale(Quat& rotation, Vec3& lossyScale) const {
    if (const Transform* p = parent()) {
        p->WorldRotationAndScale(rotation, lossyScale);
        rotation = rotation * localRotation_;
        lossyScale = lossyScale * localScale_;
    } else {
        rotation = localRotation_;
        lossyScale = localScale_;
    }
}

// A child stamped 5 under a parent stamped 9 gives 9, so a pose read at revision 7 counts as out
// of date although the child itself was not written.
uint64_t Transform::ChainStamp() const {
    uint64_t newest = stamp_;
    for (const GameObject* o = owner_.parent(); o; o = o->parent()) newest = std::max(newest, o->transform().stamp_);
    return newest;
}

Vec3 Transform::eulerAngles() const { return Rotation::ToEuler(rotation()); }

void Transform::SetPosition(const Vec3& p) {
    const Transform* parentT = parent();
    // With a parent at x = 10, scale 2 and no rotation, world x = 14 is stored as local 2.
    localPosition_ = parentT ? parentT->InverseTransformPoint(p) : p;
    Touch();
}

void Transform::SetRotation(const Quat& r) {
    const Transform* parentT = parent();
    // Solves parent * local = r for local. Normalizing keeps rounding error from the inverse and
    // product from building up; without a parent, r is stored as given.
    localRotation_ = parentT ? glm::normalize(glm::inverse(parentT->rotation()) * r) : r;
    Touch();
}

void Transform::SetEulerAngles(const Vec3& degrees) { SetRotation(Rotation::Euler(degrees)); }

// The order is free, since a position in the parent's space does not depend on this transform's
// own rotation. Revision() rises by two.
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& r) {
    SetPosition(p);
    SetRotation(r);
}

Vec3 Transform::forward() const { return rotation() * Vec3(0, 0, 1); }
Vec3 Transform::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Transform::up() const { return rotation() * Vec3(0, 1, 0); }
void Transform::SetForward(const Vec3& direction) { SetRotation(Rotation::LookRotation(direction)); }

Vec3 Transform::TransformPoint(const Vec3& local) const {
    Vec3 p = localRotation_ * (localScale_ * local) + localPosition_;
    const Transform* parentT = parent();
    return parentT ? parentT->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse order: the parents first, then translation, rotation and scale.
// A coordinate along a zero-scale axis is lost and comes back as 0.
Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    const Transform* parentT = parent();
    const Vec3 inParent = parentT ? parentT->InverseTransformPoint(world) : world;
    return SafeDivide(glm::inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vec3 Transform::TransformDirection(const Vec3& local) const { return rotation() * local; }
Vec3 Transform::InverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

// Applies scale as well as rotation but no translation, so lengths can change; TransformDirection
// only rotates.
Vec3 Transform::TransformVector(const Vec3& local) const {
    Vec3 v = localRotation_ * (localScale_ * local);
    const Transform* parentT = parent();
    return parentT ? parentT->TransformVector(v) : v;
}

// As a full matrix product, this keeps the skew of a rotated child under non-uniform scale, which
// separate rotation() and lossyScale() values cannot express.
Mat4 Transform::localToWorldMatrix() const {
    Mat4 m = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
             glm::scale(Mat4(1.0f), localScale_);
    const Transform* parentT = parent();
    return parentT ? parentT->localToWorldMatrix() * m : m;
}

void Transform::Translate(const Vec3& delta, bool worldSpace) {
    // A local delta is rotated but not scaled, so its length is in world units even under a scaled
    // parent.
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vec3& eulerDegrees, bool worldSpace) {
    const Quat q = Rotation::Euler(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the object's own.
    if (worldSpace) SetRotation(q * rotation());
    else SetLocalRotation(glm::normalize(localRotation_ * q));
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
    const Vec3 d = worldTarget - position();
    // Within about 1e-6 units of the target there is no usable direction, so the rotation stays as
    // it is.
    if (glm::dot(d, d) > 1e-12f) SetRotation(Rotation::LookRotation(d, worldUp));
}

} // namespace engine
