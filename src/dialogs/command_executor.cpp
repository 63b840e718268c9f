// STUB: replaced by the command executor.
#include "dialogs/dialogs.h"

namespace tempora {
void executeCommand(std::int16_t) {}
} // namespace tempora
