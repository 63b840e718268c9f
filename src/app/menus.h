// Menu bar, pull-down menus and status line; the command behind every menu row.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/program.h"

namespace tempora {

// Menu bar and status line. Called by start-up, the main loop and runPullDown.
void drawMenuTitles(std::int16_t which);
void drawKeyLegend();
void drawEscHint();

// One row bar with its text (cut to 80 characters), and every row of a menu from
// itemColour, row 0 first. Called by runPullDown.
void drawMenuRow(std::int16_t colour, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                 std::int16_t y2, std::int16_t tx, std::int16_t ty, std::string_view text);
void drawMenuRows(std::int16_t menuIndex);

// Called by the main loop for the menu that activeMenu names.
void runPullDown(std::int16_t menuIndex);

// Called by the main loop once per Enter in a pull-down, with menuSelection[activeMenu].
void executeCommand(std::int16_t row, const ProgramHooks& hooks);

} // namespace tempora
