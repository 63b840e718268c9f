// The ten help pages as a user must read them, spaces and quotes included, in the order of
// the Help menu's rows: the expectation of every test that opens a help page.
#pragma once

#include <vector>

#include "support/panel_text.h"

namespace tempora::test {

struct HelpPage {
    const char* row; // its row in the Help menu
    std::vector<PanelLine> lines;
};

const std::vector<HelpPage>& expectedHelpPages();

} // namespace tempora::test
