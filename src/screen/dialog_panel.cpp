/*
 * Opens and closes the window the dialogs share by switching the viewport, and holds small helpers
 * for use inside it. The panel must be open before the zero-size message is drawn, as its
 * coordinates are relative to that viewport. Closing gives back the full screen.
 */
#include "screen/dialog_panel.h"

#include "model/scheduler_model.h"
#include "platform/key_codes.h"
#include "platform/platform.h"
#include "screen/screen_state.h"

namespace tempora {

namespace {

constexpr int PanelX1 = 50, PanelY1 = 100, PanelX2 = 600, PanelY2 = 400;
constexpr int PanelWidth = 525, PanelHeight = 300; // narrower than the viewport, see close

constexpr const char* zeroSizeMessage = "Numar de cicluri sau de cuante pe ciclu nul !";
constexpr int ZeroSizeX = 50, ZeroSizeY = 130;
constexpr std::uint16_t MessageMs = 2000;

} // namespace

void openDialogPanel() {
    selectViewport(PanelX1, PanelY1, PanelX2, PanelY2, true);
    setFill(SolidFill, colours.panelColour);
    fillBar(0, 0, PanelWidth, PanelHeight);
    drawRectangle(2, 2, PanelWidth - 2, PanelHeight - 2);
    drawRectangle(0, 0, PanelWidth, PanelHeight);
}

void closeDialogPanel() {
    // Erasing the whole viewport also clears the strip right of the panel.
    eraseViewport();
    // Only after the erase, which would otherwise clear the whole screen.
    selectViewport(0, 0, screenMaxX(), screenMaxY(), true);
}

void waitForEsc() {
    // Polls before testing, so an ESC left in keyEvent by an earlier key does not end the wait.
    do {
        pollKey(keyEvent);
    } while (keyEvent.charCode != charcode::Esc);
}

std::string digitText(int v) {
    // 7 gives code 55, the character 7.
    return std::string(1, static_cast<char>(v + 48));
}

void drawDigit(int x, int y, int v) {
    drawText(x, y, digitText(v));
}

bool refuseZeroSize() {
    if (model.quantaPerCycle != 0 && model.cycleCount != 0) return false;
    drawText(ZeroSizeX, ZeroSizeY, zeroSizeMessage);
    delayMs(MessageMs);
    return true;
}

} // namespace tempora
