// The one-digit entry field, the program's only text input.
//
//   stepDigitField   one poll and one redraw of a digit field
//   enterDigit       the modal dialog built from the panel and one field
#include <memory>

#include "dialogs/dialogs.h"
#include "platform/key_codes.h"
#include "platform/platform.h"
#include "screen/dialog_panel.h"
#include "screen/screen_state.h"

namespace tempora {

namespace {

DialogState dialogState{};

} // namespace

DialogState& dialog = dialogState; // bound at constant initialisation

void makeDialogStateAfresh() {
    std::destroy_at(&dialogState);
    std::construct_at(&dialogState);
}

namespace {

constexpr int FieldSize = 10;
constexpr std::uint16_t CursorPhaseMs = 100;
constexpr int EchoColour = 15;

// Lines that only the two size dialogs of Comenzi show, by menuSelection[0].
struct SizeDialogLines {
    std::string_view maximum;
    std::string_view product;
};
constexpr SizeDialogLines sizeDialogLines[] = {
    {"Numarul maxim de cicluri este 5", "(Numarul de cicluri)*(Numarul de cuante pe ciclu)<=15"},
    {"Numarul maxim de cuante este 9", "(Numarul de cicluri)*(Numarul de cuante pe ciclu)<=15"},
};
constexpr int MaximumLineY = 180, ProductLineY = 250, SizeLinesX = 20;

} // namespace

bool endsEntry(std::uint8_t charCode) {
    return charCode == charcode::Enter || charCode == charcode::Esc;
}

void stepDigitField(std::int16_t fx, std::int16_t fy, std::int16_t lo, std::int16_t hi) {
    pollKey(keyEvent);
    if (keyEvent.scanCode != 0 && !endsEntry(keyEvent.charCode))
        dialog.typedDigit = keyEvent.charCode;

    const auto value = static_cast<std::int16_t>(dialog.typedDigit - 48);
    if (value < lo || value > hi) {
        setFill(SolidFill, colours.panelColour);
        fillBar(fx, fy, fx + FieldSize, fy + FieldSize);
        if (dialog.cursorPhase == 0) {
            drawText(fx, fy + 1, "_");
            delayMs(CursorPhaseMs);
        }
        dialog.cursorPhase = static_cast<std::int16_t>((dialog.cursorPhase + 1) % 2);
        delayMs(CursorPhaseMs);
        dialog.typedDigit = 0;
        return;
    }

    // Glyphs paint only their own pixels: a digit replacing another is drawn on a clean
    // cell, or the two would show through each other.
    if (keyEvent.scanCode != 0) {
        setFill(SolidFill, colours.panelColour);
        fillBar(fx, fy, fx + FieldSize, fy + FieldSize);
    }
    setDrawColour(colours.panelColour);
    drawText(fx, fy + 1, "_");
    setDrawColour(EchoColour);
    drawDigit(fx, fy, dialog.typedDigit - 48);
}

void enterDigit(std::string_view prompt, std::string_view hint, std::int16_t textX,
                std::int16_t fieldX, std::int16_t promptY, std::int16_t hintY, std::int16_t lo,
                std::int16_t hi) {
    prompt = prompt.substr(0, MaxTextLength);
    hint = hint.substr(0, MaxTextLength);
    dialog.cursorPhase = 0;
    openDialogPanel();
    drawText(textX, promptY, prompt);
    drawText(textX, hintY, hint);

    const std::int16_t row = menu.menuSelection[0];
    if (menu.activeMenu == 0 && (row == 0 || row == 1)) {
        drawText(SizeLinesX, MaximumLineY, sizeDialogLines[row].maximum);
        drawText(SizeLinesX, ProductLineY, sizeDialogLines[row].product);
    }

    do {
        stepDigitField(fieldX, promptY, lo, hi);
    } while (!endsEntry(keyEvent.charCode));
    closeDialogPanel();
}

} // namespace tempora
