// The platform layer: what every other folder may call.
//
// One 640x480 framebuffer of colour indices 0..15 with a drawing state, one key queue in
// PC keyboard codes, a millisecond delay and a one-line text console. The drawing
// operations are implemented once, on the framebuffer; a backend (SDL2 window or
// headless) only presents it, collects keys and keeps time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tempora {

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;
constexpr std::int16_t SolidFill = 1;
constexpr std::size_t MaxTextLength = 80; // texts handed to drawing are cut to this

// ---- Graphics ----------------------------------------------------------------------

struct FillSettings {
    std::int16_t pattern;
    std::int16_t colour;
};

// 0 when the surface is ready, else a negative result code (see graphicsErrorText).
int startGraphics();
std::string graphicsErrorText(int code);
void stopGraphics();

void setBackgroundColour(int colour);  // above 15 is ignored
void setDrawColour(int colour);        // lines, outlines and text
void setFill(int pattern, int colour); // pattern SolidFill is the only one used
FillSettings getFill();
void setLineWidth(int width); // 1 or 3

// Coordinates are relative to the viewport; with clipping on nothing lands outside it.
void fillBar(int x1, int y1, int x2, int y2);
void drawRectangle(int x1, int y1, int x2, int y2);
void drawLine(int x1, int y1, int x2, int y2);
void paintEllipse(int x, int y, int rx, int ry);
void drawText(int x, int y, std::string_view text);
void selectViewport(int x1, int y1, int x2, int y2, bool clip);
void eraseViewport();
int screenMaxX();
int screenMaxY();

// ---- Keyboard, delay, console ---------------------------------------------------------

constexpr std::int16_t KeyPressed = 0x10;

struct KeyEvent {
    std::int16_t kind;      // 0 no key, KeyPressed
    std::uint8_t charCode;  // ASCII; 0 for function and cursor keys
    std::uint8_t scanCode;  // PC set-1 scan code of the key's position
};

// The result of the latest poll; every poll overwrites it. A member of the one platform
// state (platform_state.h).
extern KeyEvent& keyEvent;

// Takes the oldest waiting key, or sets all three fields to 0. Never waits for a key.
void pollKey(KeyEvent& event);

// Waits ms milliseconds divided by the delay speed; 0 returns at once. Keys typed
// meanwhile wait in the queue.
void delayMs(std::uint16_t ms);

// The delay speed: every delay lasts ms / speed. Set by runProgram from its description;
// a backend may change it while the program runs (the page's speed selector). Values
// outside MinDelaySpeed..MaxDelaySpeed are taken as the nearest bound.
constexpr double MinDelaySpeed = 0.25;
constexpr double MaxDelaySpeed = 16;
void setDelaySpeed(double speed);
double delaySpeed();

// The one line the program may ever write outside its screen.
void consoleWriteLine(std::string_view line);

// ---- Quiet: the program run on a copy of its state, for a forecast ------------------------

// While quiet, the drawing operations paint nothing (the drawing settings still change),
// delays return at once, and a poll takes nothing from the key queue and reaches no
// backend: it answers with the key given (charCode, scanCode), so that every wait goes on
// at once. Called by the forecast, which restores the drawing settings afterwards.
void setQuiet(bool quiet, std::uint8_t answerCharCode = 0, std::uint8_t answerScanCode = 0);
bool quiet();

} // namespace tempora
