// What a present must send: the pixels that differ from the picture last shown, as a few
// rectangles. The drawing reports one bounding box of what it touched; an automatic Run
// changes the top and the bottom of the screen at once, so the box alone would send the
// whole screen between them.
#pragma once

#include <cstdint>

#include "platform/framebuffer.h"

namespace tempora {

constexpr int MaxChangedRects = 8;

struct ChangedRects {
    int count = 0;
    ScreenRect rects[MaxChangedRects]; // screen coordinates, inclusive, not overlapping
};

// Compares the picture with shown inside bound (the drawing's changed area), makes shown
// equal to it there, and returns the differing pixels covered by at most MaxChangedRects
// rectangles: changes a few pixels apart are joined where that adds few unchanged pixels,
// and then the two rectangles whose union adds the fewest, until the rest fit.
ChangedRects takeChangedRects(const std::uint8_t (&picture)[ScreenHeight][ScreenWidth],
                              std::uint8_t (&shown)[ScreenHeight][ScreenWidth], ScreenRect bound);

} // namespace tempora
