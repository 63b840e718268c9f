#include "screen/screen_state.h"

#include "platform/platform.h"

namespace tempora {

ColourSettings colours{};
ShellState shell{};
MenuState menu{};

void resetMenuState() {
    shell.menuOpen = false;
    shell.legendPending = true;
    shell.escHintPending = true;
    keyEvent.charCode = 0;
}

} // namespace tempora
