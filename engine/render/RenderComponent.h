#pragma once
// Base of the components that draw: while active and enabled they are registered with the render
// system of their runtime, which asks each for its part of the frame's draw list.
#include <cstdint>

#include "core/Component.h"

namespace engine {

class DrawList;
class RenderSystem;
struct Camera;

class RenderComponent : public Component {
public:
    ~RenderComponent() override;

    // Appends what this component draws this frame.
    virtual void Collect(DrawList& list, const Camera& camera) = 0;

protected:
    // Registration happens here; subclasses that need the hooks use the ones below.
    void OnEnable() final;
    void OnDisable() final;
    virtual void OnRenderEnable() {}
    virtual void OnRenderDisable() {}
    // The render system this component is registered with; null while it is not.
    RenderSystem* renderSystem() const { return system_; }

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
    int32_t systemIndex_ = -1;
};

} // namespace engine
