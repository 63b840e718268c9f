// --scale N: shots and recordings N times larger, each pixel an NxN block, so a projector
// or a slide shows crisp pixels.
#pragma once

#include <cstdint>
#include <cstring>

namespace tempora {

constexpr int MinScale = 1;
constexpr int MaxScale = 8;

// One row with every pixel repeated scale times; out holds width * scale values.
inline void scaleRow(const std::uint8_t* row, int width, int scale, std::uint8_t* out) {
    if (scale == 1) {
        std::memcpy(out, row, static_cast<std::size_t>(width));
        return;
    }
    for (int x = 0; x < width; ++x)
        for (int k = 0; k < scale; ++k)
            *out++ = row[x];
}

} // namespace tempora
