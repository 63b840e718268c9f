// STUB: replaced by the drawing implementation.
#include "backend.h"
#include "framebuffer.h"
#include "platform.h"

#include <cstring>

namespace tempora {

Framebuffer framebuffer{};
DrawingState drawing{};
const std::uint32_t standardPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

void resetGraphicsState() {
    std::memset(framebuffer.pixels, 0, sizeof framebuffer.pixels);
    ++framebuffer.generation;
    drawing = DrawingState{15, {SolidFill, 15}, 1, {0, 0, 639, 479, true}, 0};
}
int startGraphics() {
    int code = currentBackend() ? currentBackend()->start() : -2;
    if (code == 0) resetGraphicsState();
    return code;
}
std::string graphicsErrorText(int) { return "Graphics error"; }
void stopGraphics() {
    if (currentBackend()) currentBackend()->stop();
}
void setBackgroundColour(int) {}
void setDrawColour(int) {}
void setFill(int, int) {}
FillSettings getFill() { return drawing.fill; }
void setLineWidth(int) {}
void fillBar(int, int, int, int) {}
void drawRectangle(int, int, int, int) {}
void drawLine(int, int, int, int) {}
void paintEllipse(int, int, int, int) {}
void drawText(int, int, std::string_view) {}
void selectViewport(int, int, int, int, bool) {}
void eraseViewport() {}
int screenMaxX() { return 639; }
int screenMaxY() { return 479; }

} // namespace tempora
