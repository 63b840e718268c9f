// Start-up, the main loop and shutdown.
#include "app/program.h"

#include "lesson/lesson.h"
#include "app/menus.h"
#include "app/program_state.h"
#include "dialogs/dialogs.h"
#include "model/scheduler_model.h"
#include "platform/backend.h"
#include "platform/key_codes.h"
#include "platform/key_queue.h"
#include "platform/platform.h"
#include "run/run.h"
#include "screen/screen_state.h"

namespace tempora {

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

// The keys that open a menu directly, in the order they are tested; letters are looked
// for in the character code, function keys in the scan code.
struct MenuHotKey {
    bool onCharacter;
    std::uint8_t code;
    std::int16_t menu;
};

constexpr MenuHotKey menuHotKeys[] = {
    {true, 'c', 0},       {true, 'C', 0},       {false, scan::F1, 4}, {false, scan::F2, 0},
    {false, scan::F3, 1}, {false, scan::F4, 2}, {false, scan::F5, 3}, {true, 's', 1},
    {true, 'S', 1},       {true, 'p', 2},       {true, 'P', 2},       {true, 'm', 3},
    {true, 'M', 3},       {true, 'h', 4},       {true, 'H', 4},
};

// Left and Right move from the menu of the previous pass (-1 when none was open).
std::int16_t menuForKey(std::int16_t menuKey, std::uint8_t character, std::int16_t previous) {
    if (menuKey == scan::Left) return previous >= 1 ? static_cast<std::int16_t>(previous - 1) : 4;
    if (menuKey == scan::Right) return static_cast<std::int16_t>((previous + 1) % MenuCount);
    for (const MenuHotKey& h : menuHotKeys) {
        if (h.onCharacter ? character == h.code : menuKey == h.code) return h.menu;
    }
    return -1;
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

void mainLoopPass(const ProgramHooks& hooks) {
    rebuildAsyncLists();

    if (hooks.beforeMainLoopPoll) hooks.beforeMainLoopPoll(hooks.user_data);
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
    if (shell.executePending) executeCommand(menu.menuSelection[menu.activeMenu], hooks);
    shell.executePending = false;
}

} // namespace

int runProgram(Backend& backend, const ProgramDesc& desc) {
    makeStateAfresh();
    setBackend(&backend);
    setDelaySpeed(desc.speed);
    bool graphicsStarted = false;
    try {
        int code = startGraphics();
        if (code != 0) {
            consoleWriteLine("Graphics error:" + graphicsErrorText(code));
            return 1;
        }
        graphicsStarted = true;
        resetSchedulerModel();
        setStartDefaults();
        drawMainScreen();
        if (desc.lesson) applyLesson(*desc.lesson);
        do {
            mainLoopPass(desc.hooks);
        } while (!shell.exitRequested);
    } catch (const ProgramStop&) {
        // The window was closed, a signal came or the script ended: close up as after Exit.
    }
    if (graphicsStarted) stopGraphics();
    return 0;
}

} // namespace tempora
