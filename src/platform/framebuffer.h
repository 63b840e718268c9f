// The framebuffer and drawing state behind the graphics operations. Backends read the
// pixels to present them; tests read them back. Nothing else should need this header.
#pragma once

#include <cstdint>

#include "platform.h"

namespace tempora {

struct Viewport {
    int x1, y1, x2, y2; // screen coordinates, inclusive
    bool clip;
};

struct DrawingState {
    std::uint8_t drawColour;
    FillSettings fill;
    int lineWidth;
    Viewport viewport;
    std::uint8_t backgroundColour; // what pixel value 0 shows
};

// A screen rectangle, inclusive; empty when x1 > x2.
struct ScreenRect {
    int x1, y1, x2, y2;
};

struct Framebuffer {
    std::uint8_t pixels[ScreenHeight][ScreenWidth]; // colour indices 0..15
    // Grows on every change of the picture (pixels or background), so a backend knows
    // when to present again.
    std::uint64_t generation;
    // Bounds of what changed since a backend last took it (takeChangedArea), so that a
    // present redraws only that.
    ScreenRect changed;
};

// Members of the one platform state (platform_state.h).
extern Framebuffer& framebuffer;
extern DrawingState& drawing;

// The drawing state after startGraphics: full-screen viewport with clipping, background 0,
// drawing colour 15, solid fill in 15, 1 px lines; the screen cleared.
void resetGraphicsState();

// The area changed since the last call, and from now on nothing; empty when none.
ScreenRect takeChangedArea();

// The standard 16-colour palette as 0xRRGGBB.
extern const std::uint32_t standardPalette[16];

// 0xRRGGBB of a pixel value as the screen shows it: 0 shows the background colour.
inline std::uint32_t shownColour(int pixel, int background) {
    return standardPalette[pixel == 0 ? (background & 15) : (pixel & 15)];
}

} // namespace tempora
