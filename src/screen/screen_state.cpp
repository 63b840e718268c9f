#include "screen/screen_state.h"

#include <memory>

#include "platform/platform.h"

namespace tempora {

namespace {

struct ScreenState {
    ColourSettings colours{};
    ShellState shell{};
    MenuState menu{};
} screenState;

} // namespace

// Bound at constant initialisation: before any code runs, whatever the order of files.
ColourSettings& colours = screenState.colours;
ShellState& shell = screenState.shell;
MenuState& menu = screenState.menu;

void makeScreenStateAfresh() {
    std::destroy_at(&screenState);
    std::construct_at(&screenState);
}

void resetMenuState() {
    shell.menuOpen = false;
    shell.legendPending = true;
    shell.escHintPending = true;
    keyEvent.charCode = 0;
}

} // namespace tempora
