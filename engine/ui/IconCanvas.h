#pragma once
// A square cell of the interface atlas that icons are painted into from vector shapes. Shapes are
// given in cell units, (0, 0) bottom left to (1, 1) top right, and are anti-aliased from their
// exact signed distance, so an icon stays smooth at the size it was painted at and below.
//
// Painting combines coverage: Add takes the union with what is there, Cut removes the shape.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "math/Types.h"

namespace engine {

class IconCanvas {
public:
    enum class Mode : uint8_t { Add, Cut };

    explicit IconCanvas(int pixels);

    int pixels() const { return pixels_; }
    // Coverage [0, 1] of pixel (x, y), row 0 at the bottom.
    float At(int x, int y) const { return coverage_[static_cast<size_t>(y * pixels_ + x)]; }

    void SetMode(Mode mode) { mode_ = mode; }
    // Everything painted afterwards shows at this opacity [0, 1] (for two-tone icons).
    void SetOpacity(float opacity) { opacity_ = opacity; }

    void Circle(Vec2 centre, float radius);
    void Ring(Vec2 centre, float radius, float width);
    // Part of a ring from angle `from` to `to`, degrees counter-clockwise from +x.
    void Arc(Vec2 centre, float radius, float width, float fromDegrees, float toDegrees);
    void RoundRect(Vec2 min, Vec2 max, float cornerRadius);
    // A line with round ends.
    void Line(Vec2 a, Vec2 b, float width);
    // A closed polygon, either winding, even-odd filled.
    void Polygon(std::span<const Vec2> points);
    void Polygon(std::initializer_list<Vec2> points) { Polygon(std::span<const Vec2>(points.begin(), points.size())); }

private:
    // Applies a shape given by its signed distance (cell units, negative inside) over the pixels
    // of the box [lo, hi] (cell units).
    template <typename Sdf> void Paint(Vec2 lo, Vec2 hi, Sdf&& sdf);

    int pixels_;
    std::vector<float> coverage_;
    Mode mode_ = Mode::Add;
    float opacity_ = 1.0f;
};

} // namespace engine
