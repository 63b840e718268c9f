/*
 * Checks a panel in two passes: each expected line must read back in white, then each inner point
 * outside the text boxes must have the panel colour. Lines are given in panel coordinates and
 * moved by 50,100 to reach the screen. The second pass skips the boxes, so what is in them rests
 * on the first.
 */
#include "panel_text.h"

#include "support/screen_reader.h"

namespace tempora::test {

namespace {
constexpr int PanelColour = 4, White = 15;
constexpr int PanelLeft = 50, PanelTop = 100;
} // namespace

::testing::AssertionResult panelShowsExactly(const Screen& s, const std::vector<PanelLine>& lines) {
    for (const PanelLine& l : lines) {
        auto r = hasText(s, l.x + PanelLeft, l.y + PanelTop, l.text, White);
        if (!r) return r << " (text at " << l.x << "," << l.y << ")";
    }
    // Each character takes 8 pixels, so five characters at x 10 cover x 10 to 49.
    auto inText = [&](int x, int y) {
        for (const PanelLine& l : lines)
            if (x >= l.x && x < l.x + 8 * static_cast<int>(l.text.size()) && y >= l.y &&
                y < l.y + 8)
                return true;
        return false;
    };
    for (int y = 3; y <= 297; ++y)
        for (int x = 3; x <= 522; ++x)
            if (!inText(x, y) && pixel(s, x + PanelLeft, y + PanelTop) != PanelColour)
                return ::testing::AssertionFailure()
                       << "panel point (" << x << "," << y << ") outside every text is "
                       << pixel(s, x + PanelLeft, y + PanelTop) << "\n"
                       << pictureOf(s, x + PanelLeft - 4, y + PanelTop - 4, x + PanelLeft + 12,
                                    y + PanelTop + 12);
    return ::testing::AssertionSuccess();
}

} // namespace tempora::test
