// Read-only displays opened from the menus: process state, activation tables, help.
#pragma once

namespace tempora {

void showProcessState();
void showActivationTable();
// Shows the page of the Help menu's selected row.
void showHelpPage();

} // namespace tempora
