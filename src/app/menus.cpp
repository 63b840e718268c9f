// Menu bar, pull-down menus and status line.
//
//   menuTable, rowTable, legendTexts, escHintTexts   the screen as constant tables
//   drawMenuTitles, drawKeyLegend, drawEscHint       the two bars
//   drawMenuRow, drawMenuRows                        the rows of an open pull-down
//   runPullDown                                      open, key loop, close
#include <string_view>

#include "app/menus.h"
#include "platform/key_codes.h"
#include "platform/platform.h"
#include "screen/screen_state.h"

namespace tempora {

namespace {

constexpr std::int16_t BarColour = 7;  // menu bar and status line
constexpr std::int16_t KeyColour = 4;  // title initials and key names
constexpr int TitleY = 5;
constexpr int StatusY = 470;

// A row's text and the right edge of its bar, in viewport coordinates; the left edge is the same
// for all rows.
struct MenuRowEntry {
    const char* text;
    std::int16_t x2;
};

// The title and highlight positions and the view corners are screen coordinates; boxW and boxH are
// measured from the viewport's own corner, as runPullDown selects the viewport before drawing the
// box.
struct MenuEntry {
    const char* initial;
    const char* rest;
    std::int16_t initialX, restX;
    std::int16_t highlightX1, highlightX2; // y 0..15 of the bar
    std::int16_t viewX1, viewY1, viewX2, viewY2;
    std::int16_t boxW, boxH;
    std::int16_t rowCount;
    const MenuRowEntry* rows;
};

constexpr MenuRowEntry comenziRows[] = {
    {"Numar de cicluri", 145},
    {"Numar cuante/ciclu", 165},
    {"Afisare stare", 125},
    {"Afisare tabele activare", 205},
    {"Modificari tabele activare", 225},
    {"Modificari cuante de timp", 215},
    {"Run", 40},
    {"Exit", 50},
};

constexpr MenuRowEntry selectieRows[] = {
    {"Proces1", 75}, {"Proces2", 75}, {"Proces3", 75}, {"Proces4", 75}, {"Proces5", 75},
    {"Proces6", 75}, {"Proces7", 75}, {"Proces8", 75}, {"Proces9", 75}, {"Proces10", 85},
};

constexpr MenuRowEntry prioritatiRows[] = {
    {"Proces6", 75}, {"Proces7", 75}, {"Proces8", 75}, {"Proces9", 75}, {"Proces10", 85},
};

constexpr MenuRowEntry modRows[] = {
    {"Manual", 65},
    {"Automat", 70},
};

constexpr MenuRowEntry helpRows[] = {
    {"Mod lucru", 90}, {"Info proces", 105}, {"Selectie", 80}, {"Prioritati", 95},
    {"Modificari", 95}, {"Ciclu", 65},       {"Stare", 65},    {"Window", 65},
    {"Run", 42},       {"Exit", 50},
};

// Takes the count from the array itself, so rowCount follows when a row is added. The assertion
// keeps every row index inside menu.itemColour, which has MaxMenuRows entries.
template <std::size_t N> constexpr std::int16_t countOf(const MenuRowEntry (&)[N]) {
    static_assert(N <= MaxMenuRows);
    return static_cast<std::int16_t>(N);
}

// The position in this table is the menu number used by menuSelection, by the hot keys and by the
// switch in executeCommand, so the order must not change alone.
constexpr MenuEntry menuTable[MenuCount] = {
    {"C", "omenzi", 10, 18, 5, 80, 5, 25, 250, 130, 240, 98, countOf(comenziRows), comenziRows},
    {"S", "electie procese", 150, 158, 145, 280, 155, 25, 290, 150, 120, 120,
     countOf(selectieRows), selectieRows},
    {"P", "rioritati", 310, 318, 300, 400, 310, 25, 420, 180, 98, 68, countOf(prioritatiRows),
     prioritatiRows},
    {"M", "od de lucru", 420, 428, 415, 520, 420, 25, 520, 130, 80, 40, countOf(modRows), modRows},
    {"H", "elp", 530, 538, 525, 580, 520, 25, 638, 150, 113, 118, countOf(helpRows), helpRows},
};

struct StatusText {
    bool keyName; // drawn in KeyColour, else in menuTextColour
    std::int16_t x;
    const char* text;
};

constexpr StatusText legendTexts[] = {
    {true, 10, "F2"},  {false, 26, "-comenzi/stare "}, {true, 150, "F3"},
    {false, 166, "-selectie procese"}, {true, 310, "F4"}, {false, 326, "-prioritati "},
    {true, 430, "F5"}, {false, 446, "-mod de lucru"},   {true, 560, "F1"},
    {false, 576, "-help"},
};

constexpr StatusText escHintTexts[] = {
    {true, 20, "ESC"},
    {false, 54, " - menu"},
};

// Fills the whole bar before writing, because the key legend and the ESC hint take turns in the
// same place.
template <std::size_t N> void drawStatusLine(const StatusText (&texts)[N]) {
    setFill(SolidFill, BarColour);
    fillBar(0, 465, 639, 479);
    for (const StatusText& t : texts) {
        setDrawColour(t.keyName ? KeyColour : colours.menuTextColour);
        drawText(t.x, StatusY, t.text);
    }
}

void drawTitle(const MenuEntry& m) {
    setDrawColour(KeyColour);
    drawText(m.initialX, TitleY, m.initial);
    setDrawColour(colours.menuTextColour);
    drawText(m.restX, TitleY, m.rest);
}

// menu.itemColour is shared by all menus, so it is refilled for menu k before the rows are drawn.
// The selected row is coloured last, over the plain colour.
void colourRows(std::int16_t k) {
    for (int r = 0; r < menuTable[k].rowCount; ++r) menu.itemColour[r] = colours.pullDownColour;
    menu.itemColour[menu.menuSelection[k]] = colours.highlightColour;
    drawMenuRows(k);
}

} // namespace

// 0 draws all titles and 1 to MenuCount a single one, hence the k + 1 of runPullDown; other values
// draw nothing.
void drawMenuTitles(std::int16_t which) {
    if (which == 0) {
        for (const MenuEntry& m : menuTable) drawTitle(m);
    } else if (which >= 1 && which <= MenuCount) {
        drawTitle(menuTable[which - 1]);
    }
}

void drawKeyLegend() { drawStatusLine(legendTexts); }

void drawEscHint() {
    if (shell.menuOpen) drawStatusLine(escHintTexts);
}

// Sets only the fill; the text takes the draw colour current at the call, which runPullDown sets
// to frameColour beforehand.
void drawMenuRow(std::int16_t colour, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                 std::int16_t y2, std::int16_t tx, std::int16_t ty, std::string_view text) {
    setFill(SolidFill, colour);
    fillBar(x1, y1, x2, y2);
    drawText(tx, ty, text.substr(0, MaxTextLength));
}

// Top down, so the pixel line two neighbouring bars share takes the lower row's fill.
void drawMenuRows(std::int16_t menuIndex) {
    const MenuEntry& m = menuTable[menuIndex];
    for (std::int16_t r = 0; r < m.rowCount; ++r) {
        // Bars are 10 pixels apart but cover 11 lines: row 0 fills y 8 to 18, row 1 y 18 to 28.
        auto dy = static_cast<std::int16_t>(10 * r);
        drawMenuRow(menu.itemColour[r], 13, static_cast<std::int16_t>(8 + dy), m.rows[r].x2,
                    static_cast<std::int16_t>(18 + dy), 15, static_cast<std::int16_t>(10 + dy),
                    m.rows[r].text);
    }
}

// Shows menu k until Enter, ESC, Left or Right, and reports the outcome through the shell flags
// rather than a return value. The command itself runs later, from the main loop, when the
// pull-down is already off the screen.
void runPullDown(std::int16_t k) {
    const MenuEntry& m = menuTable[k];
    const std::int16_t n = m.rowCount;
    // A reference, so the chosen row is remembered for the next opening and is there for the main
    // loop to pass to executeCommand.
    std::int16_t& selected = menu.menuSelection[k];

    // The hint is drawn on the first opening after the flag was set; later openings leave the
    // status line alone.
    if (shell.escHintPending) drawEscHint();
    shell.escHintPending = false;

    setFill(SolidFill, colours.highlightColour);
    fillBar(m.highlightX1, 0, m.highlightX2, 15);
    // The highlight bar has just covered the title, so it is drawn again on top.
    drawMenuTitles(static_cast<std::int16_t>(k + 1));
    setDrawColour(colours.frameColour);

    // From here to the next selectViewport, coordinates count from the pull-down's corner.
    selectViewport(m.viewX1, m.viewY1, m.viewX2, m.viewY2, true);
    setFill(SolidFill, colours.pullDownColour);
    fillBar(0, 0, m.boxW, m.boxH);
    drawRectangle(2, 2, m.boxW - 2, m.boxH - 2);
    drawRectangle(0, 0, m.boxW, m.boxH);
    colourRows(k);

    for (;;) {
        pollKey(keyEvent);
        switch (keyEvent.scanCode) {
        case scan::Down:
            // Wraps at the bottom: with 8 rows, row 7 goes to 0.
            selected = static_cast<std::int16_t>((selected + 1) % n);
            colourRows(k);
            break;
        case scan::Up:
            // Row 0 goes to n - 1. The case is tested because (0 - 1) % n would be -1 in C++, not
            // the last row.
            selected = static_cast<std::int16_t>(selected >= 1 ? selected - 1 : n - 1);
            colourRows(k);
            break;
        case scan::Left:
        case scan::Right:
            // The flag makes the next main loop pass keep this scan code instead of the one it
            // polls, so menuForKey moves to the neighbouring menu: Right from menu 1 opens menu 2,
            // Left from menu 0 opens menu 4.
            shell.carryKeyFlag = 1;
            shell.leavePullDown = true;
            shell.menuKey = keyEvent.scanCode;
            break;
        default:
            break;
        }
        // Enter is looked for in the character code, apart from the scan code switch; the flag
        // both ends this loop and makes the main loop run the command.
        if (keyEvent.charCode == charcode::Enter) shell.executePending = true;
        if (keyEvent.charCode == charcode::Esc || shell.executePending || shell.leavePullDown) break;
    }
    // Only ESC resets here. After Enter executeCommand still needs activeMenu and resets at its
    // end; after Left or Right activeMenu is the starting point for the move.
    if (keyEvent.charCode == charcode::Esc) resetMenuState();

    // The erase must come while the pull-down's viewport is selected; the title bar can be
    // restored only once the full screen is selected again.
    eraseViewport();
    selectViewport(0, 0, screenMaxX(), screenMaxY(), true);
    setFill(SolidFill, BarColour);
    fillBar(m.highlightX1, 0, m.highlightX2, 15);
    drawMenuTitles(static_cast<std::int16_t>(k + 1));
    setDrawColour(colours.frameColour);
}

} // namespace tempora
