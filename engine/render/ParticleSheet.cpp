/*
 * Keeps one process-wide list of sheets and turns frame numbers into texture rectangles. Callers
 * look up an index with Find, fetch the sheet with Get and pass it to FrameUv; indices stay valid
 * because sheets are only replaced in place or appended.
 */
#include "render/ParticleSheet.h"

#include <algorithm>
#include <utility>

namespace engine {

ParticleSheets& ParticleSheets::Shared() {
    static ParticleSheets sheets;
    return sheets;
}

void ParticleSheets::Set(std::string_view name, int columns, int rows, RgbaImage image) {
    Sheet s{std::string(name), std::max(columns, 1), std::max(rows, 1), std::move(image), nextRevision_++};
    const int existing = Find(name);
    if (existing >= 0) sheets_[static_cast<size_t>(existing)] = std::move(s);
    else sheets_.push_back(std::move(s));
}

int ParticleSheets::Find(std::string_view name) const {
    for (size_t i = 0; i < sheets_.size(); ++i)
        if (sheets_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer lasts only until Set next adds a sheet, which may move the vector's storage.
const ParticleSheets::Sheet* ParticleSheets::Get(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= sheets_.size()) return nullptr;
    return &sheets_[static_cast<size_t>(index)];
}

Vec4 ParticleSheets::FrameUv(const Sheet& sheet, int frame) {
    const int frames = sheet.frames();
    // The second modulo handles negative frames: with 8 frames, -1 gives 7.
    const int f = ((frame % frames) + frames) % frames;
    const int column = f % sheet.columns;
    const int rowFromTop = f / sheet.columns;
    const float w = static_cast<float>(std::max(sheet.image.Width(), 1));
    const float h = static_cast<float>(std::max(sheet.image.Height(), 1));
    const float cellW = w / static_cast<float>(sheet.columns);
    const float cellH = h / static_cast<float>(sheet.rows);
    const float x0 = static_cast<float>(column) * cellW;
    // Image rows run bottom up while frames count from the top: with 2 rows of 16 texels, frame
    // row 0 starts at y 16.
    const float y0 = static_cast<float>(sheet.rows - 1 - rowFromTop) * cellH;
    // Half a texel in from the cell's edge, so filtering never reads the neighbour.
    return Vec4((x0 + 0.5f) / w, (y0 + 0.5f) / h, (x0 + cellW - 0.5f) / w, (y0 + cellH - 0.5f) / h);
}

} // namespace engine
