// The command behind every menu row.
#include <string>

#include "app/menus.h"
#include "dialogs/dialogs.h"
#include "displays/displays.h"
#include "model/scheduler_model.h"
#include "platform/platform.h"
#include "run/run.h"
#include "screen/dialog_panel.h"
#include "screen/screen_state.h"

namespace tempora {

namespace {

// Every dialog of the executor puts its texts at x 20, the prompt and field at y 100.
constexpr std::int16_t DialogTextX = 20, DialogPromptY = 100, DialogHintY = 150;
constexpr int MaxProduct = 15; // cycles times quanta per cycle

struct DigitDialog {
    std::string_view prompt; // for the process dialogs, the number and " = " follow
    std::string_view hint;
    std::int16_t fieldX;
    // Both ends are inclusive and stay within 0 to 9, since the field holds one character.
    std::int16_t lo, hi;
};

constexpr DigitDialog cyclesDialog{"Numar de cicluri = ", "Numarul de cicluri minim este 1", 200,
                                   1, 5};
constexpr DigitDialog quantaDialog{"Numar de cuante pe ciclu = ", "Numarul de cuante minim este 1",
                                   250, 1, 9};
constexpr DigitDialog stateDialog{"SELECTIE PROCES", "0 - Repaus  1 - Gata de executie ", 200, 0,
                                  1};
constexpr DigitDialog priorityDialog{"PRIORITATE PROCES", "Prioritatea poate fi 0 sau 1 ", 200,
                                     0, 1};

constexpr std::string_view baseProcessMessage = "Procesul de baza este intotdeauna activ";
constexpr std::int16_t BaseMessageX = 100, BaseMessageY = 100;
constexpr std::uint16_t MessageMs = 2000;

// Runs the dialog; the digit typed (0 for none) is handed back and the channel cleared.
std::uint8_t askDigit(const DigitDialog& d, std::string_view prompt) {
    // Returns on Enter or Esc alike, so Esc does not cancel: a digit already typed is still taken.
    // The field zeroes anything outside lo..hi, so what comes back is 0 or a character in range.
    enterDigit(prompt, d.hint, DialogTextX, d.fieldX, DialogPromptY, DialogHintY, d.lo, d.hi);
    const std::uint8_t digit = dialog.typedDigit;
    // A digit left here would show in the next dialog's field, and a bare Enter there would accept
    // it.
    dialog.typedDigit = 0;
    return digit;
}

// Returns an owning string because enterDigit takes a view; as a temporary in the caller's
// askDigit call it lives until the modal dialog has closed.
std::string processPrompt(const DigitDialog& d, std::int16_t p) {
    return std::string(d.prompt) + std::to_string(p) + " = ";
}

// The value just entered is the one cut down to keep the product limit; the test runs
// also when nothing was typed.
void enterCycleCount() {
    // The digit is a character code, so even '0' (48) counts as typed and only 0 means no entry;
    // subtracting 48 gives the number.
    if (std::uint8_t digit = askDigit(cyclesDialog, cyclesDialog.prompt))
        model.cycleCount = static_cast<std::int16_t>(digit - 48);
    // With 4 quanta per cycle, typing 5 cycles gives 20, over 15, so the count becomes 15 / 4 = 3.
    // The division cannot meet a zero, because a zero factor makes the product 0 and the test
    // fails.
    if (model.quantaPerCycle * model.cycleCount > MaxProduct)
        model.cycleCount = static_cast<std::int16_t>(MaxProduct / model.quantaPerCycle);
}

// Mirror of enterCycleCount: here the quanta give way and the cycles stay. With 4 cycles, typing 9
// gives 36, and the quanta become 15 / 4 = 3.
void enterQuantaPerCycle() {
    if (std::uint8_t digit = askDigit(quantaDialog, quantaDialog.prompt))
        model.quantaPerCycle = static_cast<std::int16_t>(digit - 48);
    if (model.quantaPerCycle * model.cycleCount > MaxProduct)
        model.quantaPerCycle = static_cast<std::int16_t>(MaxProduct / model.cycleCount);
}

// The base process gets a timed message instead of a dialog, so its state is never changed here.
void selectProcessState(std::int16_t p) {
    if (p == BaseProcess) {
        openDialogPanel();
        drawText(BaseMessageX, BaseMessageY, baseProcessMessage);
        delayMs(MessageMs);
        closeDialogPanel();
        return;
    }
    if (p < 1 || p > ProcessCount) return;
    const std::uint8_t digit = askDigit(stateDialog, processPrompt(stateDialog, p));
    // No entry leaves the state as it was, while a typed '0' passes this test and sets the process
    // idle.
    if (digit == 0) return;
    setProcessState(p, digit == '1');
}

void selectPriority(std::int16_t p) {
    // Keeps the asyncPriority index within 6..ProcessCount, whatever row the menu hands over.
    if (p < 6 || p > ProcessCount) return;
    if (std::uint8_t digit = askDigit(priorityDialog, processPrompt(priorityDialog, p)))
        model.asyncPriority[p] = static_cast<std::int16_t>(digit - 48);
}

void runComenziRow(std::int16_t row, const ProgramHooks& hooks) {
    switch (row) {
    case 0: enterCycleCount(); break;
    case 1: enterQuantaPerCycle(); break;
    case 2: showProcessState(); break;
    case 3: showActivationTable(); break;
    case 4: editActivationTable(); break;
    case 5: editQuantumTable(); break;
    case 6: runCommand({hooks.user_data, hooks.quantumDone, hooks.runScreen, hooks.beforeQuantum}); break;
    // Only raises the flag; runProgram tests it once the current main loop pass is over.
    case 7: shell.exitRequested = true; break;
    default: break;
    }
}

} // namespace

// Dispatches on the active menu, turning a zero-based row into a process number where needed: row
// 0 is process 1 in the state menu and process 6 in the priority menu. The menu state has to stay
// untouched until the command returns, because enterDigit reads it to choose its extra lines.
void executeCommand(std::int16_t row, const ProgramHooks& hooks) {
    setDrawColour(colours.panelTextColour);
    switch (menu.activeMenu) {
    case 0: runComenziRow(row, hooks); break;
    case 1: selectProcessState(static_cast<std::int16_t>(row + 1)); break;
    case 2: selectPriority(static_cast<std::int16_t>(row + 6)); break;
    case 3: model.automaticMode = (row == 1); break;
    case 4: showHelpPage(); break;
    default: break;
    }
    // Dialogs leave their own draw colour behind, the digit field its echo colour, so the frame
    // colour is set again after every command.
    setDrawColour(colours.frameColour);
    resetMenuState();
}

} // namespace tempora
