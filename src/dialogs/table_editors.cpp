// STUB: replaced by the table editors.
#include "dialogs/dialogs.h"

namespace tempora {
void editActivationTable() {}
void editQuantumTable() {}
} // namespace tempora
