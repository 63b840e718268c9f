/*
 * Reads a screen back pixel by pixel and turns it into text, colours or test results that picture
 * the mismatch. The public overloads wrap a stored Screen or a Framebuffer in a View, and shared
 * helpers work on that. Text is read by turning each glyph-sized square into a bitmap of one
 * colour and looking for the same bitmap in the font. A point off the screen reads as -1 and
 * touches no memory. The background is the captured one for a Screen and the current global
 * setting for a Framebuffer.
 */
#include "screen_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "platform/font.h"

namespace tempora::test {

namespace {

// Screen and Framebuffer hold the same pixels; everything below reads through this.
struct View {
    // Points into the screen it was made from, so a View must not outlive it.
    const std::uint8_t (*pixels)[ScreenWidth];
    std::uint8_t background;
};

View viewOf(const Screen& s) { return {s.pixels, s.backgroundColour}; }
View viewOf(const Framebuffer& f) { return {f.pixels, drawing.backgroundColour}; }

bool onScreen(int x, int y) { return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight; }

int pixelOf(const View& v, int x, int y) { return onScreen(x, y) ? v.pixels[y][x] : -1; }

// Only the low four bits are shown, so 0x1F appears as F; a negative value, meaning off screen, is
// blank.
char hexDigit(int value) { return value < 0 ? ' ' : "0123456789ABCDEF"[value & 15]; }

std::string point(int x, int y) {
    std::ostringstream out;
    out << "(" << x << "," << y << ")";
    return out.str();
}

constexpr int MapMaxWidth = 80, MapMaxHeight = 40;
constexpr int FirstDifferencesShown = 8;

// Rows of the area, one character per pixel: '.' for colour, others their value in hex
// (every pixel in hex when colour < 0), blank off screen.
std::string mapOf(const View& v, int x1, int y1, int x2, int y2, int colour) {
    std::ostringstream out;
    out << "      x " << x1 << ".." << x2 << "\n";
    for (int y = y1; y <= y2; ++y) {
        out << "y " << std::setw(4) << y << " ";
        for (int x = x1; x <= x2; ++x) {
            int p = pixelOf(v, x, y);
            out << (colour >= 0 && p == colour ? '.' : p < 0 ? ' ' : hexDigit(p));
        }
        out << "\n";
    }
    return out.str();
}

::testing::AssertionResult filled(const View& v, int x1, int y1, int x2, int y2, int colour) {
    // The corners may come in either order, and both belong to the area.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    long differing = 0;
    std::string first;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            int p = pixelOf(v, x, y);
            if (p == colour) continue;
            // Counting goes on after the eighth difference, but only the first eight are listed.
            if (differing++ < FirstDifferencesShown)
                first += ' ' + point(x, y) + '=' + (p < 0 ? std::string("off screen") : std::to_string(p));
        }
    if (differing == 0) return ::testing::AssertionSuccess();
    const long total = static_cast<long>(x2 - x1 + 1) * (y2 - y1 + 1);
    auto failure = ::testing::AssertionFailure();
    failure << point(x1, y1) << "-" << point(x2, y2) << " is not all colour " << colour << ": "
            << differing << " of " << total << " pixels differ;" << first
            << (differing > FirstDifferencesShown ? " ..." : "");
    // The differences are one less than the sizes, so an area of exactly 80 by 40 pixels still
    // gets a map.
    if (x2 - x1 < MapMaxWidth && y2 - y1 < MapMaxHeight)
        failure << "\n('.' is colour " << colour << ", others their value in hex)\n"
                << mapOf(v, x1, y1, x2, y2, colour);
    return failure;
}

using Cell = std::array<std::uint8_t, GlyphSize>;

// Makes one byte per row with the leftmost pixel in bit 0x80, so a row with pixels 0 and 7 in the
// colour becomes 0x81. Pixels of other colours count as empty, so the same text can be read over
// any background of another colour.
Cell cellAt(const View& v, int x, int y, int colour) {
    Cell cell{};
    for (int r = 0; r < GlyphSize; ++r)
        for (int c = 0; c < GlyphSize; ++c)
            if (pixelOf(v, x + c, y + r) == colour) cell[r] |= static_cast<std::uint8_t>(0x80u >> c);
    return cell;
}

char readCell(const Cell& cell) {
    // A square without a single pixel of the colour is a space, whatever other colours it holds.
    if (std::all_of(cell.begin(), cell.end(), [](std::uint8_t r) { return r == 0; })) return ' ';
    // The match must be exact, so one wrong pixel is enough to miss a glyph. Where two characters
    // have the same rows, the lower code is returned.
    for (int c = FirstGlyph; c <= LastGlyph; ++c)
        if (std::memcmp(glyphRows(static_cast<unsigned char>(c)), cell.data(), GlyphSize) == 0)
            return static_cast<char>(c);
    return '?';
}

std::string readText(const View& v, int x, int y, int length, int colour) {
    std::string text;
    for (int i = 0; i < length; ++i) text += readCell(cellAt(v, x + GlyphSize * i, y, colour));
    return text;
}

// The glyph expected beside the cell found: '#' a pixel in colour, others their value.
std::string cellPicture(const View& v, int x, int y, char expected, int colour) {
    const std::uint8_t* glyph = glyphRows(static_cast<unsigned char>(expected));
    std::ostringstream out;
    out << "  cell at " << point(x, y) << ", expected '" << expected << "' beside what is there\n";
    for (int r = 0; r < GlyphSize; ++r) {
        out << "    ";
        // The test for null lets a character without glyph rows appear as all dots.
        for (int c = 0; c < GlyphSize; ++c) out << (glyph && (glyph[r] & (0x80u >> c)) ? '#' : '.');
        out << "   ";
        for (int c = 0; c < GlyphSize; ++c) {
            int p = pixelOf(v, x + c, y + r);
            out << (p == colour ? '#' : p < 0 ? ' ' : hexDigit(p));
        }
        out << "\n";
    }
    return out.str();
}

::testing::AssertionResult textThere(const View& v, int x, int y, std::string_view text, int colour) {
    // Reads exactly as many cells as text has characters, which lets the loop below index both
    // strings together. Anything drawn further right is not looked at, and an empty text succeeds.
    const std::string read = readText(v, x, y, static_cast<int>(text.size()), colour);
    if (read == text) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << "text at " << point(x, y) << " in colour " << colour << ":\n  expected \"" << text
            << "\"\n      read \"" << read << "\"\n";
    // Each wrong character gets its own picture, so one shifted line can produce many of them.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (read[i] != text[i])
            failure << cellPicture(v, x + GlyphSize * static_cast<int>(i), y, text[i], colour);
    return failure;
}

} // namespace

int pixel(const Screen& s, int x, int y) { return pixelOf(viewOf(s), x, y); }
int pixel(const Framebuffer& f, int x, int y) { return pixelOf(viewOf(f), x, y); }

int shownColour(const Screen& s, int x, int y) {
    int p = pixel(s, x, y);
    // Value 0 takes the background colour, while -1 for a point off the screen is passed on.
    return p == 0 ? s.backgroundColour : p;
}
int shownColour(const Framebuffer& f, int x, int y) {
    int p = pixel(f, x, y);
    return p == 0 ? drawing.backgroundColour : p;
}

::testing::AssertionResult isFilled(const Screen& s, int x1, int y1, int x2, int y2, int colour) {
    return filled(viewOf(s), x1, y1, x2, y2, colour);
}
::testing::AssertionResult isFilled(const Framebuffer& f, int x1, int y1, int x2, int y2, int colour) {
    return filled(viewOf(f), x1, y1, x2, y2, colour);
}

std::string textAt(const Screen& s, int x, int y, int length, int colour) {
    return readText(viewOf(s), x, y, length, colour);
}
std::string textAt(const Framebuffer& f, int x, int y, int length, int colour) {
    return readText(viewOf(f), x, y, length, colour);
}

::testing::AssertionResult hasText(const Screen& s, int x, int y, std::string_view text, int colour) {
    return textThere(viewOf(s), x, y, text, colour);
}
::testing::AssertionResult hasText(const Framebuffer& f, int x, int y, std::string_view text, int colour) {
    return textThere(viewOf(f), x, y, text, colour);
}

std::string pictureOf(const Screen& s, int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // The colour -1 asks for every pixel in hex, as no single colour is expected here.
    return mapOf(viewOf(s), x1, y1, x2, y2, -1);
}

// Copies the pixels and the background colour together, so later drawing does not alter the
// result. The time is set to 0, since no script time is passed in.
Screen snapshotScreen() {
    Screen s;
    std::memcpy(s.pixels, framebuffer.pixels, sizeof s.pixels);
    s.backgroundColour = drawing.backgroundColour;
    s.timeMs = 0;
    return s;
}

} // namespace tempora::test
