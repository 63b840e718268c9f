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
#include "platform_state.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace tempora {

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

// The one place where the changed area grows: every operation reports the bounds of
// what it changed here, once per span or per operation, never per pixel.
void markChanged(i64 x1, i64 y1, i64 x2, i64 y2) {
    ScreenRect& c = framebuffer.changed;
    c.x1 = std::min(c.x1, static_cast<int>(x1));
    c.y1 = std::min(c.y1, static_cast<int>(y1));
    c.x2 = std::max(c.x2, static_cast<int>(x2));
    c.y2 = std::max(c.y2, static_cast<int>(y2));
}

// The bounds of the pixels one operation changed, gathered in registers and reported
// with one markChanged.
struct ChangeBounds {
    i64 x1 = ScreenWidth, y1 = ScreenHeight, x2 = -1, y2 = -1;
    void add(i64 ax, i64 ay, i64 bx, i64 by) {
        x1 = std::min(x1, ax);
        y1 = std::min(y1, ay);
        x2 = std::max(x2, bx);
        y2 = std::max(y2, by);
    }
    // True when something changed.
    bool report() const {
        if (x1 > x2) return false;
        markChanged(x1, y1, x2, y2);
        return true;
    }
};

// Eight bytes of p compared with eight copies of colour; a byte is different when its
// bits in the result are not all 0.
inline u64 differingBytes(const std::uint8_t* p, u64 eightColours) {
    u64 word;
    std::memcpy(&word, p, sizeof word);
    return word ^ eightColours;
}

inline bool anyDifferent32(const std::uint8_t* p, u64 colours) {
    return (differingBytes(p, colours) | differingBytes(p + 8, colours) |
            differingBytes(p + 16, colours) | differingBytes(p + 24, colours)) != 0;
}

// Index of the first byte of p[0..n) that is not colour, or n.
std::size_t firstDifferent(const std::uint8_t* p, std::size_t n, std::uint8_t colour) {
    const u64 colours = 0x0101010101010101ull * colour;
    std::size_t i = 0;
    while (i + 32 <= n && !anyDifferent32(p + i, colours)) i += 32;
    while (i + 8 <= n && differingBytes(p + i, colours) == 0) i += 8;
    while (i < n && p[i] == colour) ++i;
    return i;
}

// Index of the last byte of p[0..n) that is not colour; one is known to exist.
std::size_t lastDifferent(const std::uint8_t* p, std::size_t n, std::uint8_t colour) {
    const u64 colours = 0x0101010101010101ull * colour;
    std::size_t end = n;
    while (end >= 32 && !anyDifferent32(p + end - 32, colours)) end -= 32;
    while (end >= 8 && differingBytes(p + end - 8, colours) == 0) end -= 8;
    while (p[end - 1] == colour) --end;
    return end - 1;
}

// Fills screen columns x1..x2 of row y, clipped; true when a pixel changed. Only changes
// count, and only the pixels that changed are reported, so that a screen redrawn as it
// was leaves the program idle and the window quiet.
bool fillSpan(i64 x1, i64 x2, i64 y, std::uint8_t colour, const ClipRect& r) {
    if (y < r.y1 || y > r.y2) return false;
    x1 = std::max(x1, r.x1);
    x2 = std::min(x2, r.x2);
    if (x1 > x2) return false;
    std::uint8_t* row = &framebuffer.pixels[y][x1];
    const std::size_t n = static_cast<std::size_t>(x2 - x1 + 1);
    const std::size_t first = firstDifferent(row, n, colour);
    if (first == n) return false;
    const std::size_t last = lastDifferent(row, n, colour);
    std::memset(row + first, colour, last - first + 1);
    markChanged(x1 + static_cast<i64>(first), y, x1 + static_cast<i64>(last), y);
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
    if (quietMode.on) return;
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
    if (quietMode.on) return;
    ClipRect r = clipRect();
    if (fillRect(originX() + x1, originY() + y1, originX() + x2, originY() + y2,
                 static_cast<std::uint8_t>(drawing.fill.colour & 15), r))
        ++framebuffer.generation;
}

void eraseViewport() {
    if (quietMode.on) return;
    const Viewport& v = drawing.viewport;
    ClipRect screen{0, 0, ScreenWidth - 1, ScreenHeight - 1};
    if (fillRect(v.x1, v.y1, v.x2, v.y2, 0, screen)) ++framebuffer.generation;
}

namespace {

// A glyph row (bit 7 the leftmost column) as a mask over its eight pixels in memory:
// the byte of each set column all ones.
constexpr std::array<u64, 256> glyphRowMasks = [] {
    std::array<u64, 256> masks{};
    for (unsigned bits = 0; bits < 256; ++bits) {
        std::uint8_t bytes[GlyphSize] = {};
        for (int col = 0; col < GlyphSize; ++col)
            if (bits & (0x80u >> col)) bytes[col] = 0xFF;
        u64 mask = 0;
        for (int col = GlyphSize - 1; col >= 0; --col) mask = (mask << 8) | bytes[col];
        masks[bits] = mask;
    }
    return masks;
}();
static_assert(std::endian::native == std::endian::little, "glyphRowMasks is in memory order");

// Paints the glyph rows firstRow..lastRow with their left column at screen column left (the whole
// glyph inside the clip rectangle), eight pixels at a time; adds what changed.
void paintGlyph(const std::uint8_t* rows, i64 left, i64 top, int firstRow, int lastRow,
                std::uint8_t colour, ChangeBounds& changed) {
    const u64 colours = 0x0101010101010101ull * colour;
    u64 changedBytes = 0;
    int changedFirstRow = -1, changedLastRow = -1;
    for (int row = firstRow; row <= lastRow; ++row) {
        if (rows[row] == 0) continue;
        std::uint8_t* p = &framebuffer.pixels[top + row][left];
        u64 word;
        std::memcpy(&word, p, sizeof word);
        const u64 diff = (word ^ colours) & glyphRowMasks[rows[row]];
        if (diff == 0) continue;
        word ^= diff; // the glyph's pixels become colour, the others stay
        std::memcpy(p, &word, sizeof word);
        changedBytes |= diff;
        if (changedFirstRow < 0) changedFirstRow = row;
        changedLastRow = row;
    }
    if (changedBytes == 0) return;
    const int firstCol = std::countr_zero(changedBytes) / 8;
    const int lastCol = (63 - std::countl_zero(changedBytes)) / 8;
    changed.add(left + firstCol, top + changedFirstRow, left + lastCol, top + changedLastRow);
}

// The same for a glyph cut by the clip rectangle, pixel by pixel over its visible columns.
void paintCutGlyph(const std::uint8_t* rows, i64 left, i64 top, int firstRow, int lastRow,
                   unsigned visible, std::uint8_t colour, ChangeBounds& changed) {
    for (int row = firstRow; row <= lastRow; ++row) {
        const unsigned bits = rows[row] & visible;
        std::uint8_t* line = framebuffer.pixels[top + row];
        for (int col = 0; col < GlyphSize; ++col) {
            if (!(bits & (0x80u >> col)) || line[left + col] == colour) continue;
            line[left + col] = colour;
            changed.add(left + col, top + row, left + col, top + row);
        }
    }
}

} // namespace

void drawText(int x, int y, std::string_view text) {
    if (quietMode.on) return;
    const ClipRect r = clipRect();
    const std::uint8_t colour = drawing.drawColour & 15;
    const i64 top = originY() + y;
    if (top > r.y2 || top + GlyphSize - 1 < r.y1) return;
    const int firstRow = static_cast<int>(std::max<i64>(0, r.y1 - top));
    const int lastRow = static_cast<int>(std::min<i64>(GlyphSize - 1, r.y2 - top));
    const std::size_t length = std::min(text.size(), MaxTextLength);
    ChangeBounds changed;
    i64 left = originX() + x;
    if (Backend* backend = currentBackend();
        backend && left <= r.x2 && left + static_cast<i64>(length) * GlyphSize > r.x1)
        backend->textDrawn(static_cast<int>(left), static_cast<int>(top), text.substr(0, length), colour);
    for (std::size_t i = 0; i < length; ++i, left += GlyphSize) {
        const std::uint8_t* rows = glyphRows(static_cast<unsigned char>(text[i]));
        if (!rows || left > r.x2 || left + GlyphSize - 1 < r.x1) continue;
        if (left >= r.x1 && left + GlyphSize - 1 <= r.x2) {
            paintGlyph(rows, left, top, firstRow, lastRow, colour, changed);
            continue;
        }
        unsigned visible = 0xFFu; // the glyph's columns inside the clip rectangle
        if (left < r.x1) visible &= 0xFFu >> (r.x1 - left);
        if (left + GlyphSize - 1 > r.x2) visible &= (0xFFu << (left + GlyphSize - 1 - r.x2)) & 0xFFu;
        paintCutGlyph(rows, left, top, firstRow, lastRow, visible, colour, changed);
    }
    if (changed.report()) ++framebuffer.generation;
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
    if (major > 0 && major < (i64{1} << 30)) { // first, minor <= major: fits in 64 bits
        const i64 num = 2 * first * minor + major;
        k = num / (2 * major);
        rem = num % (2 * major);
    } else if (major > 0) {
        const i128 num = static_cast<i128>(2) * first * minor + major;
        k = static_cast<i64>(num / (2 * major));
        rem = static_cast<i64>(num % (2 * major));
    }
    if (minor == 0 && xMajor) { // horizontal: one span
        const i64 from = a1 + sa * first, to = a1 + sa * last;
        return fillSpan(std::min(from, to), std::max(from, to), b1, colour, r);
    }
    // Both coordinates move monotonically along the line, so its first and its last
    // changed pixel bound everything it changed.
    const i64 cx1 = r.x1, cy1 = r.y1, cx2 = r.x2, cy2 = r.y2; // not aliased by the pixels
    i64 firstX = -1, firstY = -1, lastX = -1, lastY = -1;
    for (i64 i = first; i <= last; ++i) {
        const i64 a = a1 + sa * i, b = b1 + sb * k;
        const i64 px = xMajor ? a : b, py = xMajor ? b : a;
        if (px >= cx1 && px <= cx2 && py >= cy1 && py <= cy2) {
            std::uint8_t& p = framebuffer.pixels[py][px];
            if (p != colour) {
                p = colour;
                if (firstX < 0) firstX = px, firstY = py;
                lastX = px, lastY = py;
            }
        }
        rem += 2 * minor;
        if (rem >= 2 * major) {
            rem -= 2 * major;
            ++k;
        }
    }
    if (firstX < 0) return false;
    markChanged(std::min(firstX, lastX), std::min(firstY, lastY), std::max(firstX, lastX),
                std::max(firstY, lastY));
    return true;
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
    if (quietMode.on) return;
    if (strokeLine(x1, y1, x2, y2)) ++framebuffer.generation;
}

void drawRectangle(int x1, int y1, int x2, int y2) {
    if (quietMode.on) return;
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

// The squares and products below fit in 64 bits while both radii are under this, which
// covers every ellipse of screen size; larger radii are computed in 128 bits.
constexpr u64 NarrowRadiusLimit = u64{1} << 14;

// U is the unsigned type of the exact products (u64 or u128); F the floating-point type
// of the square-root estimate, wide enough for U.
template <class U>
using RootEstimate = std::conditional_t<sizeof(U) == sizeof(u64), double, long double>;

// Largest n in 0..cap with a * n * n <= b (a > 0); the callers' bounds keep a*(cap+1)^2
// inside U.
template <class U>
u64 maxRoot(U a, U b, u64 cap) {
    using F = RootEstimate<U>;
    F estimate = std::sqrt(static_cast<F>(b) / static_cast<F>(a));
    u64 n = estimate >= static_cast<F>(cap) ? cap : static_cast<u64>(estimate);
    while (n > 0 && a * n * n > b) --n;
    while (n < cap && a * (n + 1) * (n + 1) <= b) ++n;
    return n;
}

// round(X(v)) for 0 <= v <= ry, halves rounded outwards.
template <class U>
u64 roundedColumn(const Radii& e, u64 v) {
    const U ry2 = static_cast<U>(e.ry) * e.ry;
    const U rx2 = static_cast<U>(e.rx) * e.rx;
    const u64 twiceX = maxRoot<U>(ry2, 4 * rx2 * (ry2 - static_cast<U>(v) * v), 2 * e.rx);
    return (twiceX + 1) / 2;
}

// floor(X(t / 2)) for odd t, or -1 when t / 2 is beyond ry.
template <class U>
i64 columnAtHalfRow(const Radii& e, u64 t) {
    if (t > 2 * e.ry) return -1;
    const U ry2 = static_cast<U>(e.ry) * e.ry;
    const U rx2 = static_cast<U>(e.rx) * e.rx;
    return static_cast<i64>(maxRoot<U>(4 * ry2, rx2 * (4 * ry2 - static_cast<U>(t) * t), e.rx));
}

// The outline pixels of quadrant row v: the flat part's run of columns first..last (empty
// when first > last) and the steep part's column steep (or -1).
struct OutlineRow {
    i64 first, last, steep;
    i64 outer() const { return std::max(steep, first <= last ? last : -1); }
};

template <class U>
OutlineRow outlineRow(const Radii& e, u64 v) {
    const U rx2 = static_cast<U>(e.rx) * e.rx;
    const U ry2 = static_cast<U>(e.ry) * e.ry;
    OutlineRow row{};
    // The curve turns through 45 degrees at row V = ry^2 / sqrt(rx^2 + ry^2) and column
    // U = rx^2 / sqrt(rx^2 + ry^2). The flat part ends at U; the steep part runs on to the
    // first whole row past V, so that the two meet without a gap.
    const U sum = rx2 + ry2;
    const bool steep = v == 0 || static_cast<U>(v - 1) * (v - 1) * sum < ry2 * ry2;
    row.steep = steep ? static_cast<i64>(roundedColumn<U>(e, v)) : -1;
    // Columns whose Y rounds to v: X(v + 1/2) < u <= X(v - 1/2).
    row.first = v == e.ry ? 0 : columnAtHalfRow<U>(e, 2 * v + 1) + 1;
    row.last = v == 0 ? static_cast<i64>(e.rx) : columnAtHalfRow<U>(e, 2 * v - 1);
    row.last = std::min(row.last, static_cast<i64>(maxRoot<U>(sum, rx2 * rx2, e.rx)));
    return row;
}

// Paints screen row py of the ellipse around column cx: the fill out to the outline, the
// outline on both sides. Each pixel is written once, in its final colour, so that what
// is reported changed is only what did change.
bool paintRow(i64 cx, i64 py, const OutlineRow& row, std::uint8_t fillColour,
              std::uint8_t outlineColour, const ClipRect& r) {
    // The outline's columns right of the centre as at most two sorted, disjoint runs.
    struct Run {
        i64 from, to;
    } runs[2];
    int count = 0;
    if (row.first <= row.last) runs[count++] = {row.first, row.last};
    if (row.steep >= 0) {
        const Run s{row.steep, row.steep};
        if (count == 0)
            runs[count++] = s;
        else if (s.to + 1 < runs[0].from)
            runs[1] = runs[0], runs[0] = s, count = 2;
        else if (s.from > runs[0].to + 1)
            runs[count++] = s;
        else
            runs[0] = {std::min(s.from, runs[0].from), std::max(s.to, runs[0].to)};
    }
    if (count == 0) return fillSpan(cx, cx, py, fillColour, r); // the fill's reach is 0
    bool written = false;
    const i64 inner = runs[0].from - 1; // the fill inside the innermost outline
    if (inner >= 0) written |= fillSpan(cx - inner, cx + inner, py, fillColour, r);
    for (int i = 0; i < count; ++i) {
        written |= fillSpan(cx + runs[i].from, cx + runs[i].to, py, outlineColour, r);
        written |= fillSpan(cx - runs[i].to, cx - runs[i].from, py, outlineColour, r);
        if (i + 1 < count) { // the fill between two runs
            written |= fillSpan(cx + runs[i].to + 1, cx + runs[i + 1].from - 1, py, fillColour, r);
            written |= fillSpan(cx - runs[i + 1].from + 1, cx - runs[i].to - 1, py, fillColour, r);
        }
    }
    return written;
}

template <class U>
bool paintRows(i64 cx, i64 cy, const Radii& e, i64 top, i64 bottom, std::uint8_t fillColour,
               std::uint8_t outlineColour, const ClipRect& r) {
    bool written = false;
    for (i64 py = top; py <= bottom; ++py) {
        const u64 v = static_cast<u64>(py < cy ? cy - py : py - cy);
        written |= paintRow(cx, py, outlineRow<U>(e, v), fillColour, outlineColour, r);
    }
    return written;
}

} // namespace

void paintEllipse(int x, int y, int rx, int ry) {
    if (quietMode.on) return;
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
    } else if (e.rx < NarrowRadiusLimit && e.ry < NarrowRadiusLimit) {
        written = paintRows<u64>(cx, cy, e, top, bottom, fillColour, outlineColour, r);
    } else {
        written = paintRows<u128>(cx, cy, e, top, bottom, fillColour, outlineColour, r);
    }
    if (written) ++framebuffer.generation;
}

} // namespace tempora
