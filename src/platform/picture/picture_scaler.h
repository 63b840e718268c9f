// The 640x480 picture as large as a window fits, crisp: at a whole scale every pixel is a
// block; otherwise the picture is as if widened by the next whole multiple without
// smoothing and then reduced with smoothing (each target pixel the average of what it
// covers), so a target pixel is one source colour or, along each axis, a blend of two
// neighbours. Pure code: the window backend paints its surface with it, the window's
// screenshots are made with it, and the tests check it without a display.
#pragma once

#include <cstdint>

#include "platform/framebuffer.h"

namespace tempora {

// Where the picture stands in a target of some size.
struct PictureFit {
    int x = 0, y = 0;          // its top-left corner in the target
    int width = 0, height = 0; // its size there
    int wholeScale = 0;        // the scale when whole, else 0
};

// The largest picture that fits width x height (never smaller than 640x480; a smaller
// target shows its top-left part), centred. wholePixels: only whole scales.
PictureFit fitPicture(int width, int height, bool wholePixels);

// How a target stores a colour: channels shifted into place after dropping their low bits
// (SDL's Rshift/Rloss), plus alpha bits always set. With indexed (16 values, one per
// colour of the picture) the target has a palette: blends take the nearer colour.
struct PixelLayout {
    int bytesPerPixel = 4; // 1 to 4, little-endian
    int rShift = 16, gShift = 8, bShift = 0;
    int rLoss = 0, gLoss = 0, bLoss = 0;
    std::uint32_t alpha = 0;
    const std::uint32_t* indexed = nullptr;
};

// Memory laid out as the bytes R, G, B: what a PNG row holds.
constexpr PixelLayout RgbBytes{3, 0, 8, 16, 0, 0, 0, 0, nullptr};

struct PixelTarget {
    void* pixels;
    int pitch; // bytes from one row to the next
    int width, height;
    PixelLayout layout;
};

// Paints the area of the picture (screen coordinates, inclusive) into the target at fit:
// every target pixel the area touches, blends with the neighbours outside it included.
// colours: 0xRRGGBB of each pixel value. Returns the target rectangle painted (inclusive,
// within the target; empty when x1 > x2).
ScreenRect scalePicture(const std::uint8_t (&pixels)[ScreenHeight][ScreenWidth],
                        const std::uint32_t colours[16], const PictureFit& fit, const ScreenRect& area,
                        const PixelTarget& target);

// What one target pixel of an axis shows: source pixel `from` alone (weight 0), or a
// blend with from + 1 of weight/256.
struct AxisSample {
    int from;
    int weight;
};
// Target pixel t of an axis where `source` pixels are shown as `shown` pixels.
AxisSample axisSample(int t, int source, int shown);

} // namespace tempora
