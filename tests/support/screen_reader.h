// Reading the screen back, as a user would look at it: the colour of a pixel, whether an
// area is filled in one colour, the text at a position in a given colour.
//
// Every function takes a Screen (a shot of runScenario) or the live framebuffer, in screen
// coordinates (not viewport ones). Colours are pixel values 0..15, except shownColour,
// which maps 0 to the background colour as the display does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/framebuffer.h"
#include "support/scenario.h"

namespace tempora::test {

// The pixel value at (x, y), or -1 outside the screen.
int pixel(const Screen& s, int x, int y);
int pixel(const Framebuffer& f, int x, int y);

// The colour the user sees at (x, y): pixel value 0 shows the background colour.
int shownColour(const Screen& s, int x, int y);
int shownColour(const Framebuffer& f, int x, int y); // with drawing.backgroundColour

// Every pixel of the rectangle (corners included, in either order) has pixel value
// colour. On failure: how many differ, the first few, and a map of a small area.
::testing::AssertionResult isFilled(const Screen& s, int x1, int y1, int x2, int y2, int colour);
::testing::AssertionResult isFilled(const Framebuffer& f, int x1, int y1, int x2, int y2,
                                    int colour);

// The length characters whose 8x8 cells start at (x, y), 8 pixels apart. A cell reads as c
// when exactly the pixels of c's glyph are in colour; as ' ' when no pixel is in colour;
// as '?' when its pixels in colour match no glyph.
std::string textAt(const Screen& s, int x, int y, int length, int colour);
std::string textAt(const Framebuffer& f, int x, int y, int length, int colour);

// textAt reads text there. On failure: expected and read, and a picture of every cell
// that differs beside the glyph expected.
::testing::AssertionResult hasText(const Screen& s, int x, int y, std::string_view text, int colour);
::testing::AssertionResult hasText(const Framebuffer& f, int x, int y, std::string_view text,
                                   int colour);

// The pixel values of the rectangle as rows of hex digits, for messages.
std::string pictureOf(const Screen& s, int x1, int y1, int x2, int y2);

// A copy of the live framebuffer and background colour, timeMs 0.
Screen snapshotScreen();

} // namespace tempora::test
