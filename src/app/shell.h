// The application shell: start-up, main loop, menu bar, pull-downs and status line.
#pragma once

#include <cstdint>
#include <string_view>

namespace tempora {

class Backend;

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

extern ColourSettings colours;
extern ShellState shell;
extern MenuState menu;

// The whole program on the given backend, from platform start to shutdown. Every global
// is put back to its start value first, so it can run more than once in one process.
// Returns the exit code (always 0). Ends early when the backend throws ProgramStop.
int runProgram(Backend& backend);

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

// Called after ESC in a pull-down and at the end of every command.
void resetMenuState();

} // namespace tempora

namespace tempora {

// Observer of the main loop's own keyboard poll, for the robustness checks of the tests;
// called by the main loop right before it polls. nullptr: none.
using MainLoopPollObserver = void (*)();
void setMainLoopPollObserver(MainLoopPollObserver observer);
void notifyMainLoopPoll();

} // namespace tempora
