#pragma once
// Something other than a scene component that adds to each frame's draw list: the interface canvas,
// debug views. The render system calls contributors after the components, in the order they were
// added, so the last added draws its UI on top.
namespace engine {

class DrawList;
struct Camera;

class DrawContributor {
public:
    virtual ~DrawContributor() = default;
    virtual void Contribute(DrawList& list, const Camera& camera) = 0;
};

} // namespace engine
