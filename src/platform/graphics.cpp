// The drawing operations, all on the one framebuffer.
//
//   state and settings     resetGraphicsState, start/stop, set*/getFill, viewport
//   error texts            graphicsErrorText
//   bars and text          fillBar, eraseViewport, drawText
//   lines                  drawLine, drawRectangle (Bresenham, widths 1 and 3)
//   ellipses               paintEllipse (midpoint rule, row by row)
//
// Arguments come from anywhere (int), so every operation works in 64-bit screen
// coordinates and visits only what lies inside the clip rectangle: nothing is written
// outside the framebuffer and no call walks pixels it cannot draw, however far off screen
// its coordinates or radii are.
#include "backend.h"
#include "font.h"
#include "framebuffer.h"
#include "platform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tempora {

Framebuffer framebuffer{};
DrawingState drawing{};
const std::uint32_t standardPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

namespace {

using i64 = std::int64_t;
using u64 = std::uint64_t;
// Exact products of squared coordinates far off screen need more than 64 bits.
__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

constexpr int ColourCount = 16;

bool isColour(int c) { return c >= 0 && c < ColourCount; }

// Inclusive screen rectangle that drawing may touch; never off the screen.
struct ClipRect {
    i64 x1, y1, x2, y2;
};

ClipRect clipRect() {
    if (!drawing.viewport.clip) return {0, 0, ScreenWidth - 1, ScreenHeight - 1};
    // The viewport is kept on screen by selectViewport; the clamp guards a state set
    // directly.
    const Viewport& v = drawing.viewport;
    return {std::max<i64>(v.x1, 0), std::max<i64>(v.y1, 0), std::min<i64>(v.x2, ScreenWidth - 1),
            std::min<i64>(v.y2, ScreenHeight - 1)};
}

constexpr ScreenRect NothingChanged{ScreenWidth, ScreenHeight, -1, -1};
constexpr ScreenRect WholeScreen{0, 0, ScreenWidth - 1, ScreenHeight - 1};

void markChanged(i64 x1, i64 y1, i64 x2, i64 y2) {
    ScreenRect& c = framebuffer.changed;
    c.x1 = std::min(c.x1, static_cast<int>(x1));
    c.y1 = std::min(c.y1, static_cast<int>(y1));
    c.x2 = std::max(c.x2, static_cast<int>(x2));
    c.y2 = std::max(c.y2, static_cast<int>(y2));
}

// Fills screen columns x1..x2 of row y, clipped; true when a pixel changed. Only changes
// count, so that a screen redrawn as it was leaves the program idle and the window quiet.
bool fillSpan(i64 x1, i64 x2, i64 y, std::uint8_t colour, const ClipRect& r) {
    if (y < r.y1 || y > r.y2) return false;
    x1 = std::max(x1, r.x1);
    x2 = std::min(x2, r.x2);
    if (x1 > x2) return false;
    std::uint8_t* first = &framebuffer.pixels[y][x1];
    std::uint8_t* end = first + (x2 - x1 + 1);
    // All bytes equal the first when the span equals itself moved by one.
    const std::size_t n = static_cast<std::size_t>(end - first);
    if (*first == colour && std::memcmp(first, first + 1, n - 1) == 0) return false;
    std::fill(first, end, colour);
    markChanged(x1, y, x2, y);
    return true;
}

// Sets one pixel known to be inside the clip rectangle; true when it changed.
bool plot(i64 x, i64 y, std::uint8_t colour) {
    std::uint8_t& p = framebuffer.pixels[y][x];
    if (p == colour) return false;
    p = colour;
    markChanged(x, y, x, y);
    return true;
}

bool fillRect(i64 x1, i64 y1, i64 x2, i64 y2, std::uint8_t colour, const ClipRect& r) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    y1 = std::max(y1, r.y1);
    y2 = std::min(y2, r.y2);
    bool written = false;
    for (i64 y = y1; y <= y2; ++y) written |= fillSpan(x1, x2, y, colour, r);
    return written;
}

i64 originX() { return drawing.viewport.x1; }
i64 originY() { return drawing.viewport.y1; }

} // namespace

// ---- State and settings ----------------------------------------------------------------

void resetGraphicsState() {
    std::memset(framebuffer.pixels, 0, sizeof framebuffer.pixels);
    ++framebuffer.generation;
    framebuffer.changed = WholeScreen;
    drawing = DrawingState{15, {SolidFill, 15}, 1, {0, 0, ScreenWidth - 1, ScreenHeight - 1, true}, 0};
}

ScreenRect takeChangedArea() {
    ScreenRect c = framebuffer.changed;
    framebuffer.changed = NothingChanged;
    return c;
}

int startGraphics() {
    int code = currentBackend() ? currentBackend()->start() : -2;
    if (code == 0) resetGraphicsState();
    return code;
}

void stopGraphics() {
    if (currentBackend()) currentBackend()->stop();
}

void setBackgroundColour(int colour) {
    if (!isColour(colour) || colour == drawing.backgroundColour) return;
    drawing.backgroundColour = static_cast<std::uint8_t>(colour);
    framebuffer.changed = WholeScreen; // pixel value 0 shows it everywhere
    ++framebuffer.generation;
}

// Colours outside the palette are refused, so the framebuffer only ever holds 0..15.
void setDrawColour(int colour) {
    if (isColour(colour)) drawing.drawColour = static_cast<std::uint8_t>(colour);
}

// Every pattern fills solid; the pattern is only kept for getFill.
void setFill(int pattern, int colour) {
    if (!isColour(colour) || pattern < 0 || pattern > INT16_MAX) return;
    drawing.fill = {static_cast<std::int16_t>(pattern), static_cast<std::int16_t>(colour)};
}

FillSettings getFill() { return drawing.fill; }

void setLineWidth(int width) {
    if (width == 1 || width == 3) drawing.lineWidth = width;
}

// A viewport that is not a rectangle on the screen is refused and the previous one
// stays, so the clip rectangle and the origin are always on the screen.
void selectViewport(int x1, int y1, int x2, int y2, bool clip) {
    if (x1 < 0 || y1 < 0 || x2 >= ScreenWidth || y2 >= ScreenHeight || x1 > x2 || y1 > y2) return;
    drawing.viewport = {x1, y1, x2, y2, clip};
}

int screenMaxX() { return ScreenWidth - 1; }
int screenMaxY() { return ScreenHeight - 1; }

// ---- Error texts ----------------------------------------------------------------------

namespace {

struct ErrorText {
    int code;
    const char* text;
};

constexpr ErrorText errorTexts[] = {
    {0, "No error"},
    {-1, "(BGI) graphics not installed"},
    {-2, "Graphics hardware not detected"},
    {-3, "Device driver file not found (EGAVGA.BGI)"},
    {-4, "Invalid device driver file (EGAVGA.BGI)"},
    {-5, "Not enough memory to load driver"},
    {-6, "Out of memory in scan fill"},
    {-7, "Out of memory in flood fill"},
    {-8, "Font file not found (8X8FONT.CHR)"},
    {-9, "Not enough memory to load font"},
    {-10, "Invalid graphics mode for selected driver"},
    {-11, "Graphics error"},
    {-12, "Graphics I/O error"},
    {-13, "Invalid font file (8X8FONT.CHR)"},
    {-14, "Invalid font number"},
    {-18, "Invalid version"},
};

} // namespace

std::string graphicsErrorText(int code) {
    for (const ErrorText& e : errorTexts)
        if (e.code == code) return e.text;
    return "Graphics error (" + std::to_string(code) + ")";
}

// ---- Bars and text --------------------------------------------------------------------

void fillBar(int x1, int y1, int x2, int y2) {
    ClipRect r = clipRect();
    if (fillRect(originX() + x1, originY() + y1, originX() + x2, originY() + y2,
                 static_cast<std::uint8_t>(drawing.fill.colour & 15), r))
        ++framebuffer.generation;
}

void eraseViewport() {
    const Viewport& v = drawing.viewport;
    ClipRect screen{0, 0, ScreenWidth - 1, ScreenHeight - 1};
    if (fillRect(v.x1, v.y1, v.x2, v.y2, 0, screen)) ++framebuffer.generation;
}

void drawText(int x, int y, std::string_view text) {
    const ClipRect r = clipRect();
    const std::uint8_t colour = drawing.drawColour & 15;
    const i64 top = originY() + y;
    if (top > r.y2 || top + GlyphSize - 1 < r.y1) return;
    const std::size_t length = std::min(text.size(), MaxTextLength);
    bool written = false;
    i64 left = originX() + x;
    for (std::size_t i = 0; i < length; ++i, left += GlyphSize) {
        const std::uint8_t* rows = glyphRows(static_cast<unsigned char>(text[i]));
        if (!rows || left > r.x2 || left + GlyphSize - 1 < r.x1) continue;
        for (int row = 0; row < GlyphSize; ++row) {
            const i64 py = top + row;
            if (py < r.y1 || py > r.y2 || rows[row] == 0) continue;
            std::uint8_t* line = framebuffer.pixels[py];
            for (int col = 0; col < GlyphSize; ++col) {
                const i64 px = left + col;
                if ((rows[row] & (0x80u >> col)) && px >= r.x1 && px <= r.x2 && line[px] != colour) {
                    line[px] = colour;
                    markChanged(px, py, px, py);
                    written = true;
                }
            }
        }
    }
    if (written) ++framebuffer.generation;
}

// ---- Lines ----------------------------------------------------------------------------

namespace {

// Bresenham from (x1, y1) to (x2, y2), both end points drawn. Along the major axis step i
// the minor offset is round(i * minor / major), halves rounded towards the second point;
// that closed form lets a clipped line start at its first visible step.
bool rasterLine(i64 x1, i64 y1, i64 x2, i64 y2, std::uint8_t colour, const ClipRect& r) {
    if (std::max(x1, x2) < r.x1 || std::min(x1, x2) > r.x2 || std::max(y1, y2) < r.y1 ||
        std::min(y1, y2) > r.y2)
        return false;
    const i64 dx = x2 - x1, dy = y2 - y1;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const i64 a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
    const i64 da = xMajor ? dx : dy, db = xMajor ? dy : dx;
    const i64 major = da < 0 ? -da : da, minor = db < 0 ? -db : db;
    const i64 sa = da < 0 ? -1 : 1, sb = db < 0 ? -1 : 1;
    const i64 lo = xMajor ? r.x1 : r.y1, hi = xMajor ? r.x2 : r.y2;
    const i64 first = std::max<i64>(0, sa > 0 ? lo - a1 : a1 - hi);
    const i64 last = std::min<i64>(major, sa > 0 ? hi - a1 : a1 - lo);
    if (first > last) return false;

    i64 k = 0, rem = 0; // minor offset and its remainder of (2*i*minor + major) / (2*major)
    if (major > 0) {
        const i128 num = static_cast<i128>(2) * first * minor + major;
        k = static_cast<i64>(num / (2 * major));
        rem = static_cast<i64>(num % (2 * major));
    }
    bool written = false;
    for (i64 i = first; i <= last; ++i) {
        const i64 a = a1 + sa * i, b = b1 + sb * k;
        const i64 px = xMajor ? a : b, py = xMajor ? b : a;
        if (px >= r.x1 && px <= r.x2 && py >= r.y1 && py <= r.y2) written |= plot(px, py, colour);
        rem += 2 * minor;
        if (rem >= 2 * major) {
            rem -= 2 * major;
            ++k;
        }
    }
    return written;
}

// A width-3 line is three parallel 1-pixel lines, side by side across its major axis.
bool strokeLine(i64 x1, i64 y1, i64 x2, i64 y2) {
    const ClipRect r = clipRect();
    const std::uint8_t colour = drawing.drawColour & 15;
    x1 += originX();
    x2 += originX();
    y1 += originY();
    y2 += originY();
    if (drawing.lineWidth != 3) return rasterLine(x1, y1, x2, y2, colour, r);
    const i64 dx = x2 - x1, dy = y2 - y1;
    const bool offsetInY = (dy < 0 ? -dy : dy) <= (dx < 0 ? -dx : dx);
    bool written = false;
    for (i64 d = -1; d <= 1; ++d) {
        if (offsetInY)
            written |= rasterLine(x1, y1 + d, x2, y2 + d, colour, r);
        else
            written |= rasterLine(x1 + d, y1, x2 + d, y2, colour, r);
    }
    return written;
}

} // namespace

void drawLine(int x1, int y1, int x2, int y2) {
    if (strokeLine(x1, y1, x2, y2)) ++framebuffer.generation;
}

void drawRectangle(int x1, int y1, int x2, int y2) {
    bool written = strokeLine(x1, y1, x2, y1);
    written |= strokeLine(x2, y1, x2, y2);
    written |= strokeLine(x2, y2, x1, y2);
    written |= strokeLine(x1, y2, x1, y1);
    if (written) ++framebuffer.generation;
}

// ---- Ellipses -------------------------------------------------------------------------
//
// The midpoint rule, evaluated per row so that only visible rows are visited. With the
// quadrant curve Y(u) (and its inverse X(v)) of radii rx, ry:
//  - where the curve is flatter than 45 degrees, column u takes row round(Y(u));
//  - where it is steeper, row v takes column round(X(v));
// round() decides a half by the sign of the ellipse equation at the midpoint between the
// two candidate pixels, in exact integer arithmetic. The fill of a row reaches the outline
// of that row and no further.

namespace {

struct Radii {
    u64 rx, ry; // both > 0
};

// Largest n in 0..cap with a * n * n <= b (a > 0); the callers' bounds keep a*(cap+1)^2
// inside 128 bits.
u64 maxRoot(u128 a, u128 b, u64 cap) {
    long double estimate = std::sqrt(static_cast<long double>(b) / static_cast<long double>(a));
    u64 n = estimate >= static_cast<long double>(cap) ? cap : static_cast<u64>(estimate);
    while (n > 0 && a * n * n > b) --n;
    while (n < cap && a * (n + 1) * (n + 1) <= b) ++n;
    return n;
}

// round(X(v)) for 0 <= v <= ry, halves rounded outwards.
u64 roundedColumn(const Radii& e, u64 v) {
    const u128 ry2 = static_cast<u128>(e.ry) * e.ry;
    const u128 rx2 = static_cast<u128>(e.rx) * e.rx;
    const u64 twiceX = maxRoot(ry2, 4 * rx2 * (ry2 - static_cast<u128>(v) * v), 2 * e.rx);
    return (twiceX + 1) / 2;
}

// floor(X(t / 2)) for odd t, or -1 when t / 2 is beyond ry.
i64 columnAtHalfRow(const Radii& e, u64 t) {
    if (t > 2 * e.ry) return -1;
    const u128 ry2 = static_cast<u128>(e.ry) * e.ry;
    const u128 rx2 = static_cast<u128>(e.rx) * e.rx;
    return static_cast<i64>(maxRoot(4 * ry2, rx2 * (4 * ry2 - static_cast<u128>(t) * t), e.rx));
}

// The outline pixels of quadrant row v: the flat part's run of columns first..last (empty
// when first > last) and the steep part's column steep (or -1).
struct OutlineRow {
    i64 first, last, steep;
    i64 outer() const { return std::max(steep, first <= last ? last : -1); }
};

OutlineRow outlineRow(const Radii& e, u64 v) {
    const u128 rx2 = static_cast<u128>(e.rx) * e.rx;
    const u128 ry2 = static_cast<u128>(e.ry) * e.ry;
    OutlineRow row{};
    // The curve turns through 45 degrees at row V = ry^2 / sqrt(rx^2 + ry^2) and column
    // U = rx^2 / sqrt(rx^2 + ry^2). The flat part ends at U; the steep part runs on to the
    // first whole row past V, so that the two meet without a gap.
    const u128 sum = rx2 + ry2;
    const bool steep = v == 0 || static_cast<u128>(v - 1) * (v - 1) * sum < ry2 * ry2;
    row.steep = steep ? static_cast<i64>(roundedColumn(e, v)) : -1;
    // Columns whose Y rounds to v: X(v + 1/2) < u <= X(v - 1/2).
    row.first = v == e.ry ? 0 : columnAtHalfRow(e, 2 * v + 1) + 1;
    row.last = v == 0 ? static_cast<i64>(e.rx) : columnAtHalfRow(e, 2 * v - 1);
    row.last = std::min(row.last, static_cast<i64>(maxRoot(sum, rx2 * rx2, e.rx)));
    return row;
}

} // namespace

void paintEllipse(int x, int y, int rx, int ry) {
    const ClipRect r = clipRect();
    const std::uint8_t fillColour = static_cast<std::uint8_t>(drawing.fill.colour & 15);
    const std::uint8_t outlineColour = drawing.drawColour & 15;
    const i64 cx = originX() + x, cy = originY() + y;
    const Radii e{static_cast<u64>(rx < 0 ? -static_cast<i64>(rx) : rx),
                  static_cast<u64>(ry < 0 ? -static_cast<i64>(ry) : ry)};
    const i64 rxs = static_cast<i64>(e.rx), rys = static_cast<i64>(e.ry);
    const i64 top = std::max(cy - rys, r.y1), bottom = std::min(cy + rys, r.y2);
    bool written = false;
    if (e.rx == 0 || e.ry == 0) { // a line, or a point: all outline
        for (i64 py = top; py <= bottom; ++py) written |= fillSpan(cx - rxs, cx + rxs, py, outlineColour, r);
        if (written) ++framebuffer.generation;
        return;
    }
    // Rows are independent, so filling and outlining row by row paints what a whole fill
    // followed by a whole outline would.
    for (i64 py = top; py <= bottom; ++py) {
        const u64 v = static_cast<u64>(py < cy ? cy - py : py - cy);
        const OutlineRow row = outlineRow(e, v);
        const i64 reach = std::max<i64>(row.outer(), 0);
        written |= fillSpan(cx - reach, cx + reach, py, fillColour, r);
        if (row.first <= row.last) {
            written |= fillSpan(cx + row.first, cx + row.last, py, outlineColour, r);
            written |= fillSpan(cx - row.last, cx - row.first, py, outlineColour, r);
        }
        if (row.steep >= 0) {
            written |= fillSpan(cx + row.steep, cx + row.steep, py, outlineColour, r);
            written |= fillSpan(cx - row.steep, cx - row.steep, py, outlineColour, r);
        }
    }
    if (written) ++framebuffer.generation;
}

} // namespace tempora
