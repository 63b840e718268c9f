// The page's canvas: the 640x480 picture at the canvas's own size in device pixels, so the
// browser only copies it, and the same in every browser. At a whole scale every pixel is a
// block. Between whole scales the picture is as if widened by a whole multiple k without
// smoothing, and each canvas pixel's centre is sampled between the two nearest widened
// pixels: a canvas pixel is one colour of the picture, or a blend of two neighbours where
// it straddles their edge (at a corner, only the stronger of the two blends). k is at
// least s/(s-1) at a scale s below 2, so the canvas pixel at the centre of every picture
// pixel is that pixel's own colour. Pure code: the web backend paints the canvas with it,
// the tests check it without a browser.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"

namespace tempora {

class CanvasScaler {
public:
    // The canvas at width x height (at least 1 x 1).
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // The canvas rectangle (inclusive) that the picture's area (inclusive) reaches, blends
    // with its neighbours included; empty (x1 > x2) before the first resize.
    ScreenRect reach(const ScreenRect& area) const;

    // Canvas rows y1..y2 of the columns x1..x2 of rect, from the picture as RGBA bytes
    // (640x480 words, red in the low byte), into out: rect's width of words a row. Alpha is
    // always opaque.
    void paint(const std::uint32_t* picture, const ScreenRect& rect, int y1, int y2, std::uint32_t* out) const;

private:
    // For each canvas pixel along an axis: picture pixel a, its neighbour b and b's weight
    // (0..256); for each picture pixel the canvas pixels it reaches, first..last.
    struct Axis {
        std::vector<int> a, b, w, first, last;
    };
    static Axis makeAxis(int n, int size);

    int width_ = 0, height_ = 0;
    Axis columns_, rows_;
};

} // namespace tempora
