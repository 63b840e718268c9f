// The digit entry field and the two table editors, all on the dialog panel.
#pragma once

#include <cstdint>
#include <string_view>

namespace tempora {

struct DialogState {
    std::uint8_t typedDigit;  // digit character last accepted, 0 for none
    std::int16_t cursorPhase; // 0: the cursor is drawn on the next blank pass
};

extern DialogState& dialog; // owned here

// Makes dialog afresh from its start values, in place. Called by makeStateAfresh.
void makeDialogStateAfresh();

// Whether a key ends an entry, the digit field's or a table slot's: Enter or Esc.
bool endsEntry(std::uint8_t charCode);

// One poll and one redraw of the digit field at (fx, fy) accepting lo..hi.
void stepDigitField(std::int16_t fx, std::int16_t fy, std::int16_t lo, std::int16_t hi);

// The modal one-digit dialog; the result is left in dialog.typedDigit.
void enterDigit(std::string_view prompt, std::string_view hint, std::int16_t textX,
                std::int16_t fieldX, std::int16_t promptY, std::int16_t hintY, std::int16_t lo,
                std::int16_t hi);

// Called by the command executor for the rows "Modificari tabele activare" and
// "Modificari cuante de timp".
void editActivationTable();
void editQuantumTable();

} // namespace tempora
