#pragma once
// Base of everything a handle can point at (scene objects and components).
#include "core/ObjectRegistry.h"

namespace engine {

class Object {
public:
    Object() : id_(ObjectRegistry::Register(this)) {}
    virtual ~Object() { ObjectRegistry::Release(id_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }
    // False from the moment the object is destroyed, although its memory lives to the end of the frame.
    bool IsAlive() const { return alive_; }

protected:
    // Marks the object gone: handles read empty from now on.
    void MarkDestroyed() {
        if (!alive_) return;
        alive_ = false;
        ObjectRegistry::Release(id_);
    }
    void ReissueId() { id_ = ObjectRegistry::Reissue(id_); }

private:
    ObjectId id_;
    bool alive_ = true;
};

} // namespace engine
