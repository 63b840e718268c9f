// STUB: replaced by the dialog panel and digit field.
#include "dialogs/dialogs.h"

namespace tempora {
DialogState dialog{};
void openDialogPanel() {}
void closeDialogPanel() {}
void stepDigitField(std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
void enterDigit(std::string_view, std::string_view, std::int16_t, std::int16_t, std::int16_t,
                std::int16_t, std::int16_t, std::int16_t) {}
} // namespace tempora
