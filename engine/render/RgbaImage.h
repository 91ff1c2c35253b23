#pragma once
// An RGBA image with 8 bits per channel, rows stored bottom row first like the framebuffer it is
// read from, so At(x, y) takes the same pixel coordinates as Camera::WorldToScreenPoint.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
};

class RgbaImage {
public:
    // Keeps the buffer when the size does not grow.
    void Resize(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    Rgba8 At(int x, int y) const;
    uint8_t* Data() { return pixels_.data(); }
    const uint8_t* Data() const { return pixels_.data(); }

    // Writes a PNG, top row first so it shows upright; logs the reason on failure.
    bool WritePng(const std::filesystem::path& path) const;

private:
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
};

} // namespace engine
