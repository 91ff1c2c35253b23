#pragma once
// Images that particles draw instead of a plain disc or square: each sheet is split into a grid of
// equal cells (frames), numbered from the top-left cell along each row, then row by row downwards.
// Sheets are kept for the process by name; the game adds them at load (the perk icons), and a
// particle system names its sheet and the frame its particles show. Replacing a sheet changes its
// revision, so renderers upload it again.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "math/Types.h"
#include "render/RgbaImage.h"

namespace engine {

class ParticleSheets {
public:
    struct Sheet {
        std::string name;
        int columns = 1;
        int rows = 1;
        RgbaImage image; // rows bottom first, as every texture
        uint32_t revision = 0;
        int frames() const { return columns * rows; }
    };

    static ParticleSheets& Shared();

    // Adds the sheet, or replaces the one of that name. Columns and rows below 1 count as 1.
    void Set(std::string_view name, int columns, int rows, RgbaImage image);
    // Index of the sheet named `name`, or -1.
    int Find(std::string_view name) const;
    // Null for an index that is not a sheet.
    const Sheet* Get(int index) const;
    size_t size() const { return sheets_.size(); }

    // The texture rectangle (u0, v0, u1, v1, v up) of a frame; frames past the last wrap round.
    static Vec4 FrameUv(const Sheet& sheet, int frame);

private:
    std::vector<Sheet> sheets_;
    uint32_t nextRevision_ = 1;
};

} // namespace engine
