/*
 * Marks the menu closed, owes the legend and hint again, and clears the last character code.
 */
#include "screen/screen_state.h"

#include "platform/platform.h"

namespace tempora {

void resetMenuState() {
    shell.menuOpen = false;
    shell.legendPending = true;
    shell.escHintPending = true;
    keyEvent.charCode = 0;
}

} // namespace tempora
