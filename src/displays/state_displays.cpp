// The process-state display and the activation-table display, both on the dialog panel.
//
// Index:
//   drawTextThenNumber              - a label and the value after it
//   StateRows, drawStateRow         - the lines of the state display, in drawing order
//   openDisplay, waitForEscAndClose - what both displays share
//   showProcessState, showActivationTable
#include <algorithm>
#include <string>
#include <string_view>

#include "displays/displays.h"
#include "model/scheduler_model.h"
#include "platform/platform.h"
#include "screen/dialog_panel.h"

namespace tempora {

namespace {

constexpr int GlyphWidth = 8;

void drawTextThenNumber(int x, int y, std::string_view text, std::int16_t v) {
    drawText(x, y, text);
    drawDigit(x + GlyphWidth * static_cast<int>(text.size()), y, v);
}

// One line of the state display: a heading (no list) or a label followed by the five
// slots of a list, slot k at slotBaseX + 20k.
struct StateRow {
    int x, y;
    std::string_view text;
    ProcessList SchedulerModel::*list;
    int slotBaseX;
    bool showsTen; // only the asynchronous lists can hold process 10
};

constexpr StateRow StateRows[] = {
    {20, 100, "PROCESE GATA DE EXECUTIE", nullptr, 0, false},
    {50, 120, "Procese sincrone :", &SchedulerModel::syncReadyList, 200, false},
    {50, 140, "Procese asincrone (pri=0) :", &SchedulerModel::asyncQueue0, 260, true},
    {50, 160, "Procese asincrone (pri=1) :", &SchedulerModel::asyncQueue1, 260, true},
    {20, 190, "PROCESE IN REPAUS", nullptr, 0, false},
    {50, 210, "Procese sincrone :", &SchedulerModel::syncSleepList, 200, false},
    {50, 230, "Procese asincrone :", &SchedulerModel::asyncSleepList, 200, true},
};

constexpr int SlotSpacing = 20;
constexpr int TenShift = 5; // "10" starts this far left of a single digit's place

void drawStateRow(const StateRow& row) {
    drawText(row.x, row.y, row.text);
    if (row.list == nullptr) return;
    const ProcessList& list = model.*row.list;
    for (int k = 1; k <= ListSlots; ++k) {
        const int x = row.slotBaseX + SlotSpacing * k;
        if (row.showsTen && list[k] >= 10)
            drawText(x - TenShift, row.y, "10");
        else
            drawDigit(x, row.y, list[k]);
    }
}

// Opens the panel; false, with the panel already closed again after the message has
// stood its time, when there is nothing to show.
bool openDisplay() {
    openDialogPanel();
    if (refuseZeroSize()) {
        closeDialogPanel();
        return false;
    }
    return true;
}

void waitForEscAndClose() {
    waitForEsc();
    closeDialogPanel();
}

} // namespace

void showProcessState() {
    if (!openDisplay()) return;
    drawText(20, 20, "STARE PROCESE");
    drawTextThenNumber(50, 50, "Numar de cicluri = ", model.cycleCount);
    drawTextThenNumber(50, 70, "Numar de cuante pe ciclu = ", model.quantaPerCycle);
    for (const StateRow& row : StateRows)
        drawStateRow(row);
    waitForEscAndClose();
}

void showActivationTable() {
    if (!openDisplay()) return;
    drawText(20, 20, "ACTIVARE PROCESE SINCRONE");
    drawText(20, 40, "Ciclul curent ( Procese activate,Numar de cuante)");
    // The table has room for five cycles; a larger count must not read past it.
    const int cycles = std::min<int>(model.cycleCount, TableCycles);
    for (int c = 0; c < cycles; ++c) {
        const int y = 60 + 20 * c;
        drawDigit(50, y, c);
        for (int s = 0; s < TableSlots && model.activationTable[c][s] != 0; ++s) {
            std::string pair = "(";
            pair += digitText(model.activationTable[c][s]);
            pair += ',';
            pair += digitText(model.quantumTable[c][s]);
            pair += ')';
            drawText(170 + 50 * s, y, pair);
        }
    }
    waitForEscAndClose();
}

} // namespace tempora
