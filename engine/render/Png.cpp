/*
 * Writes an RGBA pixel buffer to a PNG file, turning it upside down first. The stb writer is
 * compiled in here with internal linkage, so its symbols cannot clash with another copy.
 */
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/HeadlessContext.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

bool SavePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    const size_t row = static_cast<size_t>(width) * 4;
    // The sign checks come first, so a `row` computed from a negative width is never used. Surplus
    // bytes are ignored.
    if (width <= 0 || height <= 0 || rgba.size() < row * static_cast<size_t>(height)) {
        Log::Error("SavePng: no image to write to " + path);
        return false;
    }
    std::vector<uint8_t> flipped(row * static_cast<size_t>(height));
    // The input starts with the bottom row, PNG with the top one: at height 3, output row 0 takes
    // input row 2.
    for (int y = 0; y < height; ++y) {
        std::memcpy(&flipped[static_cast<size_t>(y) * row], &rgba[static_cast<size_t>(height - 1 - y) * row],
                    row);
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row))) {
        Log::Error("SavePng: cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace engine
