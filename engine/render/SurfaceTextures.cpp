/*
 * Paints small square textures on the CPU, one layer per entry in a table of generator functions,
 * and packs them into one byte array. The first call to SurfaceTextures fills a function-local
 * static; later calls return that same object. For each texel centre it calls the layer's
 * generator, which combines hashed lattice noise with shapes such as joints, planks or rivets into
 * a colour multiplier, and Encode turns each channel into a byte. Every value depends on just the
 * coordinates and fixed seeds, so the result is the same on each run.
 */
#include "render/SurfaceTextures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "render/Material.h"

namespace engine {
namespace {

constexpr int kSize = 128;

// Integer hash to [0, 1).
float Hash(int x, int y, int seed) {
    // Unsigned arithmetic wraps by definition, so large products are harmless here; signed
    // overflow would be undefined.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps 24 bits because a float holds each such integer exactly, so the quotient cannot round
    // up to 1.
    return static_cast<float>(h & 0xffffffu) / 16777216.0f;
}

// The slope is zero at 0 and at 1, so neighbouring noise cells meet without a visible crease.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Value noise that repeats every `period` cells; (u, v) in cells.
float Noise(float u, float v, int period, int seed) {
    const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
    const float fx = Smooth(u - static_cast<float>(x0)), fy = Smooth(v - static_cast<float>(y0));
    // C++ remainders take the sign of the dividend, hence the second modulo: with period 4, x = -1
    // gives -1, then 3. Likewise x = 4 wraps to 0, which joins the last cell to the first.
    const auto at = [&](int x, int y) { return Hash(((x % period) + period) % period, ((y % period) + period) % period, seed); };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Fractal noise over the texture, (x, y) in [0, 1), tiling; `base` cells across at the first octave.
float Fbm(float x, float y, int base, int octaves, int seed) {
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    int cells = base;
    for (int o = 0; o < octaves; ++o) {
        // The period equals the cell count of this octave, so each octave repeats exactly once
        // over the texture. The seed shift keeps octaves from sharing one lattice pattern.
        sum += amp * Noise(x * static_cast<float>(cells), y * static_cast<float>(cells), cells, seed + o * 17);
        norm += amp;
        amp *= 0.5f;
        cells *= 2;
    }
    // Dividing by the summed amplitudes keeps the range near 0 to 1 for any positive octave count;
    // four octaves sum to 0.9375.
    return sum / norm;
}

// Channels are multipliers and may exceed 1 until Encode clamps them.
struct Rgb {
    float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

// Distance to the nearest edge of a grid of `n` cells per side, in cell units [0, 0.5].
float GridEdge(float x, float y, int n, float jitterRows = 0.0f) {
    const float fy = y * static_cast<float>(n);
    const float row = std::floor(fy);
    // Each row slides sideways by a further jitterRows cells. With n = 2 and 0.5, row 0 has its
    // upright joints at x = 0 and 0.5, row 1 at 0.25 and 0.75.
    const float fx = x * static_cast<float>(n) + jitterRows * row;
    const float ex = std::abs(fx - std::round(fx));
    const float ey = std::abs(fy - std::round(fy));
    return std::min(ex, ey);
}

Rgb Ground(float x, float y) {
    // Worn flagstones, two by two, with moss in the joints and in patches.
    const float edge = GridEdge(x, y, 2, 0.5f);
    const float stone = 0.82f + 0.22f * Fbm(x, y, 8, 4, 1);
    const float moss = std::clamp((Fbm(x, y, 4, 4, 7) - 0.45f) * 3.0f, 0.0f, 1.0f);
    // 1 within 0.015 cells of a joint, fading to 0 at 0.045; an edge distance of 0.03 gives 0.5.
    const float joint = 1.0f - std::clamp((edge - 0.015f) / 0.03f, 0.0f, 1.0f);
    Rgb c = Scale(Rgb{1.0f, 1.0f, 0.98f}, stone);
    // Taking the larger weight, not the sum, keeps the blend at 0.85 or less where a moss patch
    // crosses a joint.
    c = Mix(c, Rgb{0.72f, 0.95f, 0.55f}, std::max(moss * 0.65f, joint * 0.85f));
    c = Scale(c, 1.0f - 0.35f * joint);
    return c;
}

Rgb Rock(float x, float y) {
    // Courses of rough blocks, mossy towards the bottom of each course.
    const float edge = GridEdge(x, y, 3, 0.37f);
    const float rough = 0.78f + 0.3f * Fbm(x, y, 8, 5, 3);
    const float joint = 1.0f - std::clamp((edge - 0.02f) / 0.04f, 0.0f, 1.0f);
    // Height within the course, 0 at its bottom, so the last factor of the moss fades it out
    // upwards.
    const float inCourse = y * 3.0f - std::floor(y * 3.0f);
    const float moss = std::clamp((Fbm(x, y, 6, 3, 11) - 0.55f) * 4.0f, 0.0f, 1.0f) * (1.0f - inCourse);
    Rgb c = Scale(Rgb{1.0f, 0.98f, 0.95f}, rough * (1.0f - 0.45f * joint));
    return Mix(c, Rgb{0.7f, 0.92f, 0.5f}, moss * 0.7f);
}

Rgb Wood(float x, float y) {
    // Four planks with grain running along y.
    const float plank = std::floor(x * 4.0f);
    const float gap = std::abs(x * 4.0f - std::round(x * 4.0f));
    // The offset per plank makes the grain jump at each gap, so planks look cut from different
    // boards.
    const float grain = Fbm(x * 0.5f + plank * 0.13f, y, 4, 4, 5);
    // The x term alone gives 20 full waves across the texture, five per plank; the noise bends
    // them by up to three waves.
    const float streak = 0.5f + 0.5f * std::sin((x * 40.0f + grain * 6.0f) * 3.14159f);
    float k = 0.82f + 0.18f * streak + 0.12f * (Hash(static_cast<int>(plank), 0, 9) - 0.5f);
    if (gap < 0.04f) k *= 0.55f;
    return Scale(Rgb{1.0f, 0.97f, 0.92f}, k);
}

Rgb Metal(float x, float y) {
    // One riveted panel with a recessed border and brushed noise.
    const float ex = std::min(x, 1.0f - x), ey = std::min(y, 1.0f - y);
    const float border = std::min(ex, ey);
    // The fractional part repeats the first noise eight times across x, which squeezes it into
    // streaks along y.
    float k = 0.9f + 0.12f * Fbm(x * 8.0f - std::floor(x * 8.0f), y, 2, 3, 13) + 0.05f * (Noise(x * 64.0f, y * 2.0f, 64, 21) - 0.5f);
    if (border < 0.035f) k *= 0.6f;
    else if (border < 0.06f) k *= 1.15f;
    for (float cx : {0.1f, 0.9f})
        for (float cy : {0.1f, 0.9f}) {
            const float d = std::hypot(x - cx, y - cy);
            // Brightens by 1.3 at a rivet's centre, falling to 1.1 at its radius of 0.025. The
            // rivets start 0.075 from the edge, clear of the border that ends at 0.06.
            if (d < 0.025f) k *= 1.3f - 8.0f * d;
        }
    return Scale(Rgb{1.0f, 1.0f, 1.0f}, k);
}

Rgb Foliage(float x, float y) {
    const float n = Fbm(x, y, 6, 5, 17);
    // Noise up to 0.35 gives the dark colour and from 0.75 the light one.
    const float clumps = std::clamp((n - 0.35f) * 2.5f, 0.0f, 1.0f);
    return Mix(Rgb{0.55f, 0.65f, 0.5f}, Rgb{1.1f, 1.12f, 0.95f}, clumps);
}

Rgb Bark(float x, float y) {
    const float n = Fbm(x, y * 0.25f, 8, 4, 19);
    // Ten waves across x, a whole number, so the ridges line up where the texture repeats
    // sideways.
    const float ridges = 0.5f + 0.5f * std::sin((x * 10.0f + n * 4.0f) * 3.14159f * 2.0f);
    return Scale(Rgb{1.0f, 0.95f, 0.9f}, 0.7f + 0.35f * ridges);
}

Rgb Terrain(float x, float y) {
    // Grass and earth in broad patches with scattered stones.
    const float n = Fbm(x, y, 4, 5, 23);
    const float earth = std::clamp((n - 0.5f) * 3.0f, 0.0f, 1.0f);
    Rgb c = Mix(Rgb{0.75f, 1.0f, 0.62f}, Rgb{1.0f, 0.82f, 0.62f}, earth);
    // One noise cell per texel at kSize 128; texel centres fall mid-cell, so each sample averages
    // four hashes.
    const float grain = 0.85f + 0.3f * Noise(x * 128.0f, y * 128.0f, 128, 29);
    return Scale(c, grain);
}

// 1.0 becomes 128 and 1.12 becomes 143; the clamp limits multipliers to 255/128, just under 2.
uint8_t Encode(float k) { return static_cast<uint8_t>(std::clamp(std::lround(k * 128.0f), 0L, 255L)); }

} // namespace

const SurfaceTextureSet& SurfaceTextures() {
    static const SurfaceTextureSet set = [] {
        SurfaceTextureSet s;
        s.size = kSize;
        s.layers = SurfaceLayer(MaterialId::Terrain) + 1;
        s.rgba.resize(static_cast<size_t>(s.layers) * kSize * kSize * 4);
        // Indexed by layer number, so the order must match SurfaceLayer, and the table needs an
        // entry for every layer up to Terrain's.
        Rgb (*const generators[])(float, float) = {Ground, Rock, Wood, Metal, Foliage, Bark, Terrain};
        for (int layer = 0; layer < s.layers; ++layer)
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const float u = (static_cast<float>(x) + 0.5f) / kSize, v = (static_cast<float>(y) + 0.5f) / kSize;
                    const Rgb c = generators[layer](u, v);
                    // Four bytes per texel: layer 1, y = 0, x = 1 starts at (16384 + 1) * 4 =
                    // 65540.
                    uint8_t* p = s.rgba.data() + ((static_cast<size_t>(layer) * kSize + static_cast<size_t>(y)) * kSize +
                                                  static_cast<size_t>(x)) * 4;
                    p[0] = Encode(c.r);
                    p[1] = Encode(c.g);
                    p[2] = Encode(c.b);
                    p[3] = 255;
                }
        return s;
    }();
    return set;
}

} // namespace engine
