/*
 * Paints the perk icons into one sheet for particles. Ensure returns early if the sheet exists;
 * otherwise it registers the interface icons, runs each perk sprite's painter on a canvas and
 * copies the coverage into the alpha of that perk's cell.
 */
#include "progression/PerkIconSheet.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "progression/E_PERK.h"
#include "progression/PerkSelectionUI.h"
#include "render/ParticleSheet.h"
#include "render/RgbaImage.h"
#include "ui/IconCanvas.h"
#include "ui/InterfaceIcons.h"
#include "ui/UiAtlas.h"

static_assert(PerkIconSheet::kColumns * PerkIconSheet::kRows == PerkSelectionUI::kIconCells);
// Strictly less, because the loop below also paints a cell for COUNT itself.
static_assert(static_cast<int>(E_PERK::COUNT) < PerkSelectionUI::kIconCells);

void PerkIconSheet::Ensure() {
    engine::ParticleSheets& sheets = engine::ParticleSheets::Shared();
    if (sheets.Find(kName) >= 0) return;
    InterfaceIcons::Register();
    engine::UiAtlas& atlas = engine::UiAtlas::Shared();
    engine::RgbaImage image;
    const int width = kColumns * kCellPixels, height = kRows * kCellPixels;
    image.Resize(width, height);
    uint8_t* data = image.Data();
    for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
        // Colour is white even where alpha is 0, so filtering at icon edges does not blend in
        // black.
        data[4 * i] = data[4 * i + 1] = data[4 * i + 2] = 255;
        data[4 * i + 3] = 0;
    }
    for (int perk = 0; perk <= static_cast<int>(E_PERK::COUNT); ++perk) {
        const std::string name = "Perk_" + std::string(PerkName(static_cast<E_PERK>(perk)));
        const engine::UiAtlas::Sprite* sprite = atlas.Get(atlas.Find(name));
        // A perk without a painted sprite leaves its cell transparent, and the others keep their
        // positions.
        if (!sprite || !sprite->painter) continue;
        engine::IconCanvas canvas(kCellPixels);
        sprite->painter(canvas);
        // Frames count from the top-left cell; the image's rows run bottom first.
        const int cx = (perk % kColumns) * kCellPixels;
        // Perk 9 is in column 2, row 1 from the top, so its cell starts at x = 128, y = (5 - 1 -
        // 1) * 64 = 192.
        const int cy = (kRows - 1 - perk / kColumns) * kCellPixels;
        for (int y = 0; y < kCellPixels; ++y)
            for (int x = 0; x < kCellPixels; ++x) {
                const float a = std::clamp(canvas.At(x, y), 0.0f, 1.0f);
                data[(static_cast<size_t>(cy + y) * static_cast<size_t>(width) + static_cast<size_t>(cx + x)) * 4 + 3] =
                    static_cast<uint8_t>(std::lround(a * 255.0f));
            }
    }
    sheets.Set(kName, kColumns, kRows, std::move(image));
}
