// Framebuffer read-back and PNG writing (stb_image_write, built here and kept private).
#include "desktop/screenshot.hpp"

#include "desktop/gl.hpp"

#include <algorithm>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace railsite::desktop {

// Turns the pixels GL has drawn into an opaque, top-row-first RGBA picture, which writePng then
// checks and encodes. Both functions rely on the same layout, four bytes a pixel with no padding
// between rows, and the read needs a current GL context.
Picture readFramebuffer(int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    p.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // This stays set in the GL context after the call.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    // GL's first row is the bottom one.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Stopping at half the height swaps each pair once: with 5 rows, 0 trades with 4 and 1 with 3,
    // while row 2 stays put.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(p.rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         p.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         p.rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    // The window is opaque whatever alpha the drawing left behind.
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
}

std::string writePng(const std::filesystem::path& file, const Picture& picture) {
    // The encoder is given no buffer length, so a short buffer would be read past its end; a 2 by
    // 2 picture must hold exactly 16 bytes.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4)
        return "railsite: no picture to write to " + file.string();
    if (!stbi_write_png(file.string().c_str(), picture.width, picture.height, 4, picture.rgba.data(),
                        picture.width * 4))
        return "railsite: cannot write the screenshot " + file.string();
    return "";
}

}  // namespace railsite::desktop
