// The command behind every menu row.
#include "app/shell.h"
#include "dialogs/dialogs.h"
#include "displays/displays.h"
#include "model/scheduler_model.h"
#include "platform/platform.h"
#include "run/run.h"

namespace tempora {

namespace {

void runComenziRow(std::int16_t row) {
    switch (row) {
    case 0: break; // TODO number of cycles
    case 1: break; // TODO quanta per cycle
    case 2: showProcessState(); break;
    case 3: showActivationTable(); break;
    case 4: editActivationTable(); break;
    case 5: editQuantumTable(); break;
    case 6: runCommand(); break;
    case 7: shell.exitRequested = true; break;
    default: break;
    }
}

} // namespace

void executeCommand(std::int16_t row) {
    setDrawColour(colours.panelTextColour);
    switch (menu.activeMenu) {
    case 0: runComenziRow(row); break;
    case 1: break; // TODO process state
    case 2: break; // TODO priority
    case 3: model.automaticMode = (row == 1); break;
    case 4: showHelpPage(); break;
    default: break;
    }
    setDrawColour(colours.frameColour);
    resetMenuState();
}

} // namespace tempora
