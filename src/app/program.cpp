// STUB: replaced by start-up, main loop and shutdown.
#include "app/shell.h"
#include "platform/backend.h"
#include "platform/platform.h"

namespace tempora {
ColourSettings colours{};
ShellState shell{};
MenuState menu{};

int runProgram(Backend& backend) {
    setBackend(&backend);
    try {
        int code = startGraphics();
        if (code != 0) {
            consoleWriteLine("Graphics error:" + graphicsErrorText(code));
            return 0;
        }
        for (;;) pollKey(keyEvent);
    } catch (const ProgramStop&) {
    }
    stopGraphics();
    return 0;
}
void drawMenuTitles(std::int16_t) {}
void drawKeyLegend() {}
void drawEscHint() {}
void runPullDown(std::int16_t) {}
void resetMenuState() {}
} // namespace tempora
