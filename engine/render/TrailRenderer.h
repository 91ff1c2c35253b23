#pragma once
// A ribbon left behind a moving object (bullet trails). It records the object's position after each
// frame's movement, keeps each point for `time` game seconds, and tapers from the start width and
// colour at the object to the end values at the oldest point.
#include <string_view>
#include <vector>

#include "math/Types.h"
#include "render/LineRenderer.h"
#include "render/RenderComponent.h"

namespace engine {

class TrailRenderer : public RenderComponent {
public:
    std::string_view TypeName() const override { return "TrailRenderer"; }

    float time = 0.25f;             // game seconds a point lives, > 0
    float minVertexDistance = 0.1f; // units moved before a new point is recorded, >= 0
    float startWidth = 0.1f;        // units
    float endWidth = 0.0f;          // units
    Color startColor;
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    bool emitting = true;           // records new points while true
    float widthMultiplier = 1.0f;   // scales both widths, >= 0 (0 hides the trail)
    ColorGradient colorGradient;    // from the object (0) to the oldest point (1); replaces the colours while it has keys
    int maxPoints = 64;             // [2, 1024]; the oldest point is dropped when full

    // Forgets every point (a pooled bullet being reused starts a fresh trail).
    void Clear();
    size_t pointCount() const { return count_; }

    void Collect(DrawList& list, const Camera& camera) override;

protected:
    void OnLateFrame() override;
    // Sized when enabled, so that an object made ahead of need has its storage before it moves.
    void OnRenderEnable() override {
        Size();
        Clear();
    }

private:
    struct Point {
        Vec3 position{0.0f};
        double time = 0.0;
    };
    const Point& At(size_t age) const; // 0 is the newest
    void Size();                       // the ring at maxPoints

    std::vector<Point> ring_;
    size_t head_ = 0; // next slot to write
    size_t count_ = 0;
};

} // namespace engine
