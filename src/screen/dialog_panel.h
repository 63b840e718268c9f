// The dialog panel: the overlay window (50,100)-(600,400) that every dialog, editor,
// display and help page draws on, and what they all write on it the same way.
#pragma once

#include <cstdint>
#include <string>

namespace tempora {

void openDialogPanel();
void closeDialogPanel();

// Polls until ESC is typed. Called by the displays, the help pages and the Run screen.
void waitForEsc();

// A value v stands on screen as the character with code v + 48; the empty list slot
// (-48) thus writes code 0, which paints nothing.
std::string digitText(int v);
void drawDigit(int x, int y, int v);

// With no cycles or no quanta per cycle, says so on the open panel for its time and
// returns true. Called by the displays and the table editors before they show a table.
bool refuseZeroSize();

} // namespace tempora
