// The screen state every screen shares: the colour settings, the shell and menu state.
// The main loop and the menus own it; the dialogs, displays and the Run read it.
#pragma once

#include <cstdint>

namespace tempora {

// Colour settings, set once at start-up and never changed.
struct ColourSettings {
    std::int16_t highlightColour;
    std::int16_t pullDownColour;
    std::int16_t frameColour;
    std::int16_t panelColour;
    std::int16_t panelTextColour;
    std::int16_t menuTextColour;
    std::int16_t timelineCellColour;
    std::int16_t timelineTextColour;
};

struct ShellState {
    std::int16_t menuKey;      // scan code the menu mapping of this pass works on
    std::int16_t carryKeyFlag; // 1: the next pass keeps menuKey (Left/Right carried)
    bool leavePullDown;
    bool executePending;
    bool exitRequested;
    bool menuOpen;
    bool legendPending;
    bool escHintPending;
    std::uint8_t lastRunKey; // character code of the latest main-loop or Run poll
};

constexpr int MenuCount = 5;
constexpr int MaxMenuRows = 10;

struct MenuState {
    std::int16_t activeMenu; // -1 none, 0 Comenzi, 1 Selectie procese, 2 Prioritati,
                             // 3 Mod de lucru, 4 Help
    std::int16_t menuSelection[MenuCount];
    std::int16_t itemColour[MaxMenuRows];
};

// The screen state of a run, owned here.
extern ColourSettings& colours;
extern ShellState& shell;
extern MenuState& menu;

// Makes the three afresh from their start values, in place. Called by makeStateAfresh.
void makeScreenStateAfresh();

// Called after ESC in a pull-down and at the end of every command.
void resetMenuState();

} // namespace tempora
