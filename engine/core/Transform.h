#pragma once
// Position, rotation and scale of a scene object relative to its parent. World values are composed
// through the parent chain on demand (scale is treated per axis; skew from rotated non-uniform
// parents is ignored, as games of this kind expect).
#include <cstdint>

#include "math/Types.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        Touch();
    }
    void SetLocalRotation(const Quat& r) {
        localRotation_ = r;
        Touch();
    }
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        Touch();
    }
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vec3& degrees);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    // position(), rotation() and lossyScale() in one walk up the parents.
    void GetWorldPose(Vec3& position, Quat& rotation, Vec3& lossyScale) const;
    Vec3 eulerAngles() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& r);
    void SetEulerAngles(const Vec3& degrees);
    void SetPositionAndRotation(const Vec3& p, const Quat& r);

    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;
    void SetForward(const Vec3& direction);

    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const;
    Vec3 InverseTransformDirection(const Vec3& world) const;
    Vec3 TransformVector(const Vec3& local) const;
    Mat4 localToWorldMatrix() const;

    void Translate(const Vec3& delta, bool worldSpace = false);
    void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
    void LookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));

    // Counts writes to any transform of the process. Servers that mirror poses (the physics world)
    // compare it with the value of their last sync and skip the pass over their objects when nothing
    // moved. Reparenting without keeping the world pose does not write a transform: call NoteMoved.
    static uint64_t Revision() { return revision_; }
    // The revision of the newest write to this transform or one of its parents: a world pose read
    // at revision R is still right while ChainStamp() <= R.
    uint64_t ChainStamp() const;
    // Marks this transform written without changing its values, for a world pose that changed in
    // another way (reparenting without keeping the pose).
    void NoteMoved() { Touch(); }

private:
    void Touch() { stamp_ = ++revision_; }
    void WorldRotationAndScale(Quat& rotation, Vec3& lossyScale) const;

    static inline uint64_t revision_ = 1;
    uint64_t stamp_ = 0;

    GameObject& owner_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
};

} // namespace engine
