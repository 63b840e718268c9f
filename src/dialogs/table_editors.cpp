// The activation-table and quantum-table editors: both rebuild their table cycle by
// cycle, one digit field per slot, and never touch a cell outside the 5x5 tables.
#include <algorithm>

#include "dialogs/dialogs.h"
#include "model/scheduler_model.h"
#include "platform/key_codes.h"
#include "platform/platform.h"
#include "screen/dialog_panel.h"
#include "screen/screen_state.h"

namespace tempora {

namespace {

constexpr std::uint16_t MessageMs = 2000;

struct EditorTexts {
    std::string_view heading;
    std::int16_t fieldX; // of slot 0; each slot is 20 to the right
};
constexpr std::string_view editorTitle = "ACTIVARE PROCESE SINCRONE";
constexpr EditorTexts activationTexts{"Ciclul curent          Procese activate", 220};
constexpr EditorTexts quantumTexts{"Ciclul curent    Procese activate     Numar de cuante", 340};
constexpr std::string_view nextSlotText = "ENTER pentru urmatorul proces";
constexpr std::string_view nextCycleText = "ESC pentru urmatorul ciclu";
constexpr std::string_view emptyCycleMessage = "Exista un ciclu fara procese active !";
constexpr std::string_view tooFewMessage = "Eroare de initializare ! (-)";
constexpr std::string_view tooManyMessage = "Eroare de initializare ! (+)";

constexpr int CycleLabelX = 50, ShownProcessX = 170, RowY = 60, Pitch = 20;
constexpr int EmptyCycleY = 200;
constexpr int CorrectionX1 = 50, CorrectionY1 = 250, CorrectionX2 = 280, CorrectionY2 = 280;

int rowY(int c) { return RowY + Pitch * c; }
int slotX(int x0, int s) { return x0 + Pitch * s; }

// Cycles actually edited: never more than the table holds.
int editedCycles() { return std::clamp<int>(model.cycleCount, 0, TableCycles); }

void clearTable(std::int16_t (&table)[TableCycles][TableSlots]) {
    for (auto& row : table)
        std::fill(std::begin(row), std::end(row), std::int16_t{0});
}

void drawEditorTexts(const EditorTexts& t) {
    drawText(20, 20, editorTitle);
    drawText(20, 40, t.heading);
    drawText(20, 200, nextSlotText);
    drawText(20, 220, nextCycleText);
}

void showCorrection(std::string_view message) {
    drawText(CorrectionX1, CorrectionY1, message);
    delayMs(MessageMs);
    setFill(SolidFill, colours.panelColour);
    fillBar(CorrectionX1, CorrectionY1, CorrectionX2, CorrectionY2);
}

void editActivationRow(int c) {
    std::int16_t(&row)[TableSlots] = model.activationTable[c];
    drawDigit(CycleLabelX, rowY(c), c);
    int s = 0;
    dialog.cursorPhase = 0;
    for (;;) {
        stepDigitField(static_cast<std::int16_t>(slotX(activationTexts.fieldX, s)),
                       static_cast<std::int16_t>(rowY(c)), 1, 5);
        // The cell takes the digit the moment it is typed.
        if (dialog.typedDigit != 0) row[s] = static_cast<std::int16_t>(dialog.typedDigit - 48);
        if (!endsEntry(keyEvent.charCode)) continue;
        if (row[s] != 0) ++s;
        dialog.typedDigit = 0;
        if (keyEvent.charCode == charcode::Esc || s >= model.quantaPerCycle || s >= TableSlots) return;
    }
}

// Makes the row's quanta add up to quantaPerCycle. n is the number of slots that were
// given quanta, a run from slot 0.
void correctQuantumRow(int c, int n, int quantaSum) {
    std::int16_t(&row)[TableSlots] = model.quantumTable[c];
    const int perCycle = model.quantaPerCycle;
    if (quantaSum < perCycle) {
        showCorrection(tooFewMessage);
        // A cycle left before any quanta were given has no earlier slot to take the
        // shortfall: slot 0 takes it all, so the row still closes the cycle.
        const int last = n > 0 ? n - 1 : 0;
        row[last] = static_cast<std::int16_t>(perCycle - quantaSum + row[last]);
    } else if (quantaSum > perCycle) {
        // One quantum per slot, the last one the rest. With more slots than quanta (the
        // count was lowered after the activations were entered) the slots past the
        // count get none, so no slot holds a negative count.
        for (int s = 0; s < n; ++s)
            row[s] = static_cast<std::int16_t>(s < perCycle ? 1 : 0);
        if (n <= perCycle) row[n - 1] = static_cast<std::int16_t>(perCycle - n + 1);
        showCorrection(tooManyMessage);
    }
}

void editQuantumRow(int c) {
    const std::int16_t(&activations)[TableSlots] = model.activationTable[c];
    std::int16_t(&row)[TableSlots] = model.quantumTable[c];
    drawDigit(CycleLabelX, rowY(c), c);
    for (int s = 0; s < TableSlots; ++s)
        if (activations[s] != 0) drawDigit(slotX(ShownProcessX, s), rowY(c), activations[s]);

    int s = 0;
    int quantaSum = 0;
    dialog.cursorPhase = 0;
    for (;;) {
        stepDigitField(static_cast<std::int16_t>(slotX(quantumTexts.fieldX, s)),
                       static_cast<std::int16_t>(rowY(c)), 1, model.quantaPerCycle);
        if (dialog.typedDigit != 0 && activations[s] != 0)
            row[s] = static_cast<std::int16_t>(dialog.typedDigit - 48);
        if (!endsEntry(keyEvent.charCode)) continue;
        quantaSum += row[s];
        if (row[s] != 0) ++s;
        dialog.typedDigit = 0;
        if (keyEvent.charCode == charcode::Esc || s >= TableSlots || activations[s] == 0) break;
    }
    // The quanta on screen stay as typed; only the table is corrected.
    correctQuantumRow(c, s, quantaSum);
}

} // namespace

void editActivationTable() {
    clearTable(model.activationTable);
    openDialogPanel();
    if (!refuseZeroSize()) {
        drawEditorTexts(activationTexts);
        for (int c = 0; c < editedCycles(); ++c) editActivationRow(c);
    }
    closeDialogPanel();
}

void editQuantumTable() {
    bool emptyCycleFound = false;
    // Cleared before any check, so a refused editor leaves no quanta behind.
    clearTable(model.quantumTable);
    openDialogPanel();
    const bool zeroSize = refuseZeroSize();
    for (int c = 0; c < editedCycles(); ++c) {
        const std::int16_t(&activations)[TableSlots] = model.activationTable[c];
        if (std::all_of(std::begin(activations), std::end(activations),
                        [](std::int16_t a) { return a == 0; }))
            emptyCycleFound = true;
    }
    if (zeroSize || emptyCycleFound) {
        drawText(CycleLabelX, EmptyCycleY, emptyCycleMessage);
        delayMs(MessageMs);
    } else {
        drawEditorTexts(quantumTexts);
        for (int c = 0; c < editedCycles(); ++c) editQuantumRow(c);
    }
    closeDialogPanel();
}

} // namespace tempora
