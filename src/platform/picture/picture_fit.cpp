/*
 * Sizes the 640x480 picture for a frame, at the largest whole scale or as large as its proportions
 * allow, and then centres it.
 */
#include "picture_fit.h"

#include <algorithm>

#include "platform/framebuffer.h"

namespace tempora {

namespace {

// Math.round of a / b for positive a and b: halves up.
long roundedQuotient(long a, long b) { return (2 * a + b) / (2 * b); }

// Math.floor of a / 2.
int halfDown(int a) { return a >= 0 ? a / 2 : -((1 - a) / 2); }

} // namespace

PictureFit fitPicture(int frameWidth, int frameHeight, bool wholePixels) {
    const long fw = std::max(1, frameWidth), fh = std::max(1, frameHeight);
    PictureFit f;
    if (wholePixels) {
        // A frame smaller than the picture still gets scale 1, so the picture can be larger than
        // the frame.
        const long scale = std::max(1L, std::min(fw / ScreenWidth, fh / ScreenHeight));
        f.width = static_cast<int>(ScreenWidth * scale);
        f.height = static_cast<int>(ScreenHeight * scale);
    } else if (fw * ScreenHeight >= fh * ScreenWidth) {
        f.height = static_cast<int>(fh); // the height limits it
        f.width = static_cast<int>(std::min(fw, roundedQuotient(fh * ScreenWidth, ScreenHeight)));
    } else {
        f.width = static_cast<int>(fw);
        f.height = static_cast<int>(std::min(fh, roundedQuotient(fw * ScreenHeight, ScreenWidth)));
    }
    if (f.width % ScreenWidth == 0 && f.height == f.width / ScreenWidth * ScreenHeight)
        f.wholeScale = f.width / ScreenWidth;
    // x may go negative, cutting both sides evenly: a 501-wide frame gives -70. y stops at 0, so
    // the top row stays in the frame.
    f.x = halfDown(static_cast<int>(fw) - f.width);
    f.y = std::max(0, halfDown(static_cast<int>(fh) - f.height));
    return f;
}

} // namespace tempora
