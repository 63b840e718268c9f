// STUB: replaced by the state and activation-table displays.
#include "displays/displays.h"

namespace tempora {
void showProcessState() {}
void showActivationTable() {}
} // namespace tempora
