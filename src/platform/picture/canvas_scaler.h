// The one scaler of the 640x480 picture, for every screen that shows it: the page's canvas,
// the window and its pictures, all at their own size in device pixels. At a whole scale
// every pixel is a block. Between whole scales the picture is as if widened by a whole
// multiple k without smoothing, and each target pixel's centre is sampled between the two
// nearest widened pixels: a target pixel is one colour of the picture, or a blend of two
// neighbours where it straddles their edge (at a corner, only the stronger of the two
// blends). k is at least s/(s-1) at a scale s below 2, so the target pixel at the centre of
// every picture pixel is that pixel's own colour. Pure code: the web and the window backends
// paint with it, the tests check it without a browser or a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"

namespace tempora {

class CanvasScaler {
public:
    // The target at width x height (at least 1 x 1).
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // The target rectangle (inclusive) that the picture's area (inclusive) reaches, blends
    // with its neighbours included; empty (x1 > x2) before the first resize.
    ScreenRect reach(const ScreenRect& area) const;

    // Target rows y1..y2 of the columns x1..x2 of rect, from the picture as RGBA bytes
    // (640x480 words, red in the low byte), into out: rect's width of words a row. Alpha is
    // always opaque.
    void paint(const std::uint32_t* picture, const ScreenRect& rect, int y1, int y2, std::uint32_t* out) const;

    // The same from the framebuffer's pixel values, each shown as colours[value]: three
    // 8-bit channels in the low three bytes, in any order; the high byte of every word
    // painted is alpha. out is where (rect.x1, y1) goes, stride words from one row to the
    // next. With blend false a target pixel takes the nearer of the two it would blend:
    // for targets with a palette.
    void paint(const std::uint8_t (&pixels)[ScreenHeight][ScreenWidth], const std::uint32_t colours[16],
               std::uint32_t alpha, const ScreenRect& rect, int y1, int y2, std::uint32_t* out, std::size_t stride,
               bool blend = true) const;

private:
    // For each target pixel along an axis: picture pixel a, its neighbour b and b's weight
    // (0..256); for each picture pixel the target pixels it reaches, first..last; at a whole
    // scale, that scale (every picture pixel a block), else 0.
    struct Axis {
        std::vector<int> a, b, w, first, last;
        int block = 0;
    };
    static Axis makeAxis(int n, int size);
    template <bool Blend, class Source>
    void paintRows(const Source& source, std::uint32_t alpha, const ScreenRect& rect, int y1, int y2,
                   std::uint32_t* out, std::size_t stride) const;

    int width_ = 0, height_ = 0;
    Axis columns_, rows_;
};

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

// Paints the area of the picture (screen coordinates, inclusive) into the target, scaled
// by scaler (sized to the picture as shown) with its top-left corner at left, top: every
// target pixel the area reaches, blends with the neighbours outside it included, within the
// target. colours: 0xRRGGBB of each pixel value. Returns the target rectangle painted
// (inclusive; empty when x1 > x2).
ScreenRect paintPicture(const CanvasScaler& scaler, const std::uint8_t (&pixels)[ScreenHeight][ScreenWidth],
                        const std::uint32_t colours[16], int left, int top, const ScreenRect& area,
                        const PixelTarget& target);

} // namespace tempora
