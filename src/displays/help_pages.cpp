// STUB: replaced by the help pages.
#include "displays/displays.h"

namespace tempora {
void showHelpPage() {}
} // namespace tempora
