#include "render/RgbaImage.h"

#include <cassert>
#include <string>

#include "core/Log.h"
#include "store/DurableFile.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace engine {

void RgbaImage::Resize(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
}

Rgba8 RgbaImage::At(int x, int y) const {
    assert(Contains(x, y));
    if (!Contains(x, y)) return {};
    const uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool RgbaImage::WritePng(const std::filesystem::path& path) const {
    if (Empty()) {
        Log::ErrorF("cannot write '{}': the image is empty", path.string());
        return false;
    }
    // A negative stride walks the rows from the last (the top of the picture) to the first.
    const int stride = width_ * 4;
    const uint8_t* topRow = pixels_.data() + static_cast<size_t>(height_ - 1) * static_cast<size_t>(stride);
    std::string png;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, width_, height_, 4, topRow, -stride)) {
        Log::ErrorF("cannot write '{}': the picture cannot be encoded", path.string());
        return false;
    }
    // Whole or not at all: a full disk leaves no empty picture where an older one was.
    if (const DurableWriteResult written = DurableFile::Write(path, png); !written) {
        Log::Error(written.error);
        return false;
    }
    return true;
}

} // namespace engine
