// Start-up, the main loop and shutdown.
#include "app/shell.h"
#include "dialogs/dialogs.h"
#include "model/scheduler_model.h"
#include "platform/backend.h"
#include "platform/platform.h"

namespace tempora {

ColourSettings colours{};
ShellState shell{};
MenuState menu{};

namespace {

constexpr ColourSettings startColours = {
    2,  // highlightColour: green
    7,  // pullDownColour: light grey
    0,  // frameColour: shows the background
    4,  // panelColour: red
    15, // panelTextColour: white
    0,  // menuTextColour
    7,  // timelineCellColour
    0,  // timelineTextColour
};

constexpr std::uint8_t ScanLeft = 0x4B;
constexpr std::uint8_t ScanRight = 0x4D;

// The keys that open a menu directly, in the order they are tested; letters are looked
// for in the character code, function keys in the scan code.
struct MenuHotKey {
    bool onCharacter;
    std::uint8_t code;
    std::int16_t menu;
};

constexpr MenuHotKey menuHotKeys[] = {
    {true, 'c', 0},    {true, 'C', 0},    {false, 0x3B, 4}, {false, 0x3C, 0},
    {false, 0x3D, 1},  {false, 0x3E, 2},  {false, 0x3F, 3}, {true, 's', 1},
    {true, 'S', 1},    {true, 'p', 2},    {true, 'P', 2},   {true, 'm', 3},
    {true, 'M', 3},    {true, 'h', 4},    {true, 'H', 4},
};

// Left and Right move from the menu of the previous pass (-1 when none was open).
std::int16_t menuForKey(std::int16_t menuKey, std::uint8_t character, std::int16_t previous) {
    if (menuKey == ScanLeft) return previous >= 1 ? static_cast<std::int16_t>(previous - 1) : 4;
    if (menuKey == ScanRight) return static_cast<std::int16_t>((previous + 1) % MenuCount);
    for (const MenuHotKey& h : menuHotKeys) {
        if (h.onCharacter ? character == h.code : menuKey == h.code) return h.menu;
    }
    return -1;
}

// What a fresh process holds before start-up, so that runProgram can be run again.
void resetGlobals() {
    model = SchedulerModel{};
    shell = ShellState{};
    menu = MenuState{};
    colours = ColourSettings{};
    dialog = DialogState{};
    keyEvent = KeyEvent{};
}

void setStartDefaults() {
    colours = startColours;
    for (std::int16_t& row : menu.menuSelection) row = 0;
    shell.executePending = false;
    menu.activeMenu = -1;
    shell.carryKeyFlag = 0;
    shell.legendPending = false;
    shell.escHintPending = true;
}

void drawMainScreen() {
    setBackgroundColour(1);
    setDrawColour(colours.frameColour);
    drawRectangle(2, 20, 637, 460);
    drawRectangle(4, 22, 635, 458);
    setFill(SolidFill, 7);
    fillBar(0, 0, 639, 15);
    drawKeyLegend();
    shell.exitRequested = false;
    drawMenuTitles(0);
    setDrawColour(colours.frameColour);
}

void mainLoopPass() {
    rebuildAsyncLists();

    notifyMainLoopPoll();
    pollKey(keyEvent);
    shell.lastRunKey = keyEvent.charCode;
    if (shell.carryKeyFlag == 0) shell.menuKey = keyEvent.scanCode;
    shell.leavePullDown = false;

    menu.activeMenu = menuForKey(shell.menuKey, shell.lastRunKey, menu.activeMenu);
    shell.carryKeyFlag = 0;
    shell.menuOpen = menu.activeMenu >= 0;

    if (!shell.menuOpen && shell.legendPending) drawKeyLegend();
    shell.legendPending = false;

    if (menu.activeMenu >= 0 && menu.activeMenu < MenuCount) runPullDown(menu.activeMenu);
    if (shell.executePending) executeCommand(menu.menuSelection[menu.activeMenu]);
    shell.executePending = false;
}

} // namespace

int runProgram(Backend& backend) {
    setBackend(&backend);
    resetGlobals();
    bool graphicsStarted = false;
    try {
        int code = startGraphics();
        if (code != 0) {
            consoleWriteLine("Graphics error:" + graphicsErrorText(code));
            return 0;
        }
        graphicsStarted = true;
        resetSchedulerModel();
        setStartDefaults();
        drawMainScreen();
        do {
            mainLoopPass();
        } while (!shell.exitRequested);
    } catch (const ProgramStop&) {
        // The window was closed, a signal came or the script ended: close up as after Exit.
    }
    if (graphicsStarted) stopGraphics();
    return 0;
}

} // namespace tempora
