#pragma once
// A line through a list of points drawn as a camera-facing ribbon (tracers, the warning beam, the
// laser, landing markers). Width and colour run from the start values at the first point to the end
// values at the last.
#include <span>
#include <string_view>
#include <vector>

#include "math/Types.h"
#include "render/RenderComponent.h"

namespace engine {

// Colour over a line or trail, from 0 (start) to 1 (end): up to kMaxKeys keys held inline, so that
// assigning one (a pooled bullet getting its colour back) never allocates. With no keys the owner's
// start and end colours apply.
struct ColorGradient {
    static constexpr int kMaxKeys = 6;
    struct Key {
        float time = 0; // [0, 1]
        Color color;
    };
    Key keys[kMaxKeys];
    int keyCount = 0; // [0, kMaxKeys]; keys are in increasing time

    bool empty() const { return keyCount <= 0; }
    // Appends a key (ignored when full).
    void AddKey(float time, Color color);
    // Linear between the neighbouring keys, the end keys held beyond them.
    Color Evaluate(float t) const;
    bool operator==(const ColorGradient& other) const;
};

class LineRenderer : public RenderComponent {
public:
    std::string_view TypeName() const override { return "LineRenderer"; }

    bool useWorldSpace = true; // points in world space; otherwise in the object's local space
    float startWidth = 0.1f;   // units, >= 0
    float endWidth = 0.1f;     // units, >= 0
    Color startColor;
    Color endColor;
    float widthMultiplier = 1.0f; // scales both widths, >= 0
    ColorGradient colorGradient;  // replaces start/end colour while it has keys

    // Replaces the points; keeps the buffer, so a line that is reshaped each frame does not allocate
    // once it has held its longest shape.
    void SetPositions(std::span<const Vec3> points);
    void SetPosition(size_t index, Vec3 point); // grows the list when index is past its end
    void SetPositionCount(size_t count);
    size_t positionCount() const { return points_.size(); }
    Vec3 GetPosition(size_t index) const { return index < points_.size() ? points_[index] : Vec3(0.0f); }

    void Collect(DrawList& list, const Camera& camera) override;

private:
    std::vector<Vec3> points_;
};

} // namespace engine
