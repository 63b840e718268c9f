// Reading a dialog panel back as a whole: its lines of text and nothing else.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scenario.h"

namespace tempora::test {

// A line of white text at panel coordinates (the panel's viewport starts at 50,100).
struct PanelLine {
    int x, y;
    std::string text;
};

// The lines are there in white, and every other pixel inside the panel's inner frame is
// the panel colour: no stray text, no text out of its place, no empty slot drawn.
::testing::AssertionResult panelShowsExactly(const Screen& s, const std::vector<PanelLine>& lines);

} // namespace tempora::test
