// Pictures of the window: reading back what was drawn and writing it as a PNG file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace railsite::desktop {

/// An RGBA picture, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// What the current GL framebuffer holds, drawn in an area of this many pixels.
Picture readFramebuffer(int width, int height);

/// Writes the picture as a PNG; returns "" or a message naming the file.
std::string writePng(const std::filesystem::path& file, const Picture& picture);

}  // namespace railsite::desktop
