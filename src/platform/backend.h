// A backend presents the framebuffer, collects keys and keeps time. The SDL2 window and
// the headless script driver are the two implementations.
#pragma once

#include <cstdint>
#include <string_view>

namespace tempora {

// Thrown by a backend to end the program wherever it is (window closed, signal, end of
// the script). Caught only by runProgram, which closes the graphics and returns.
struct ProgramStop {};

class Backend {
public:
    virtual ~Backend() = default;
    // Called by startGraphics: 0 when ready, else a negative graphics result code.
    virtual int start() = 0;
    // Called by stopGraphics.
    virtual void stop() = 0;
    // Called by pollKey before it looks at the key queue. idle is true when the program
    // has done nothing but poll since the last key, drawing or delay, so the backend may
    // wait for the next event instead of only yielding.
    virtual void beforePoll(bool idle) = 0;
    // Called by pollKey after it found the key queue empty.
    virtual void emptyPoll() {}
    // Called by delayMs for programMs > 0: waits ms, which is programMs divided by the
    // delay speed. programMs is the program's own time, for a clock that keeps both.
    virtual void delay(std::uint16_t programMs, double ms) = 0;
    virtual void consoleLine(std::string_view line) = 0;
    // Called by drawText with the text it was given (at most 80 characters), its top-left
    // corner on the screen and the drawing colour, before it is painted: the page says in
    // words what the screen shows from these. Others need not keep them.
    virtual void textDrawn(int x, int y, std::string_view text, int colour) {
        (void)x, (void)y, (void)text, (void)colour;
    }
};

// The backend in use; set before runProgram.
void setBackend(Backend* backend);
Backend* currentBackend();

} // namespace tempora
