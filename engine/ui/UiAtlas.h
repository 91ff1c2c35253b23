#pragma once
// The interface's image atlas: every icon and panel shape the screens use, painted from vector
// shapes into one RGBA texture when first needed and kept for the process. Sprites are white with
// their coverage in alpha, so an Image's colour tints them.
//
// The engine adds the shapes every screen needs ("Disc", "Ring", "Panel", "PanelOutline"); the game
// adds its icons by name before its screens draw. Adding a sprite after the atlas was built
// builds it again at the next use (the revision changes, so renderers upload it again).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "math/Types.h"
#include "render/RgbaImage.h"
#include "ui/IconCanvas.h"

namespace engine {

class UiAtlas {
public:
    using Painter = std::function<void(IconCanvas&)>;
    static constexpr int kCellPixels = 96;
    static constexpr int kColumns = 10;

    struct Sprite {
        std::string name;
        Painter painter;
        Vec4 uv{0.0f, 0.0f, 1.0f, 1.0f}; // u0, v0, u1, v1 (v up)
        // Share of the cell at each edge that a sliced image keeps unstretched, [0, 0.5); 0: the
        // sprite always stretches whole.
        float border = 0.0f;
        // Sliced sprites: of each of the nine pieces (row by row from the bottom left), the part
        // that can show anything, as fractions of the piece (x0, y0, x1, y1); the rest samples only
        // clear texels, and an image drawn over the whole screen (the hurt glow) need not pay for
        // filling it. x1 <= x0: the piece shows nothing.
        std::array<Vec4, 9> pieces{};
    };

    static UiAtlas& Shared();

    UiAtlas();

    // Adds a sprite, or replaces the one of that name.
    void Add(std::string_view name, Painter painter, float border = 0.0f);
    // Index of the sprite named `name`, or -1.
    int Find(std::string_view name) const;
    // Null for an index that is not a sprite. Builds the atlas first when it is out of date.
    const Sprite* Get(int index);
    size_t size() const { return sprites_.size(); }

    // The painted atlas (built when out of date).
    const RgbaImage& Image();
    // Changes whenever the atlas is built again.
    uint32_t revision();

private:
    void Build();
    // Sprite::pieces of a sliced sprite painted on `canvas`.
    static std::array<Vec4, 9> ShowingPieces(const IconCanvas& canvas, float border);

    std::vector<Sprite> sprites_;
    RgbaImage image_;
    uint32_t revision_ = 0;
    bool dirty_ = true;
};

} // namespace engine
