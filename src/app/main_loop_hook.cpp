/*
 * Keeps one replaceable observer of the main loop's poll and calls it on notification, unless
 * null.
 */
#include "app/shell.h"

namespace tempora {

namespace {
MainLoopPollObserver mainLoopPollObserver = nullptr;
}

void setMainLoopPollObserver(MainLoopPollObserver observer) { mainLoopPollObserver = observer; }

void notifyMainLoopPoll() {
    if (mainLoopPollObserver) mainLoopPollObserver();
}

} // namespace tempora
