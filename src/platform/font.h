// The program's 8x8 bitmap font: printable ASCII 32..126, 8 rows per glyph, bit 7 of a
// row is its leftmost pixel. Used by drawText and by the tests' screen reader.
#pragma once

#include <cstdint>

namespace tempora {

constexpr int GlyphSize = 8; // pixels per side; also the advance per character
constexpr unsigned char FirstGlyph = 32;
constexpr unsigned char LastGlyph = 126;

// The 8 rows of c's glyph, or nullptr when the font has no glyph for c (code 0 among them).
const std::uint8_t* glyphRows(unsigned char c);

} // namespace tempora
