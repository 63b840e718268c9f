// The SDL2 window backend: shows the framebuffer in a window titled "TEMPORA", collects
// its keys in PC codes and keeps real time.
//
// The window is 640x480 logical pixels at the largest integer scale that fits the
// desktop, black borders around the picture when the window is larger. F11 and Alt+Enter
// switch full screen. Closing the window, SIGINT or SIGTERM end the program through
// ProgramStop from the next poll or delay.
#pragma once

#include <cstdint>

#include "backend.h"
#include "framebuffer.h"

struct SDL_Surface;

namespace tempora {

enum class SdlPresentPath {
    Surface,  // SDL's software path: the window surface, scaled by our own loop
    Renderer, // an SDL renderer (OpenGL where there is one) scaling a streaming texture
};

struct SdlOptions {
    SdlPresentPath path = SdlPresentPath::Surface;
    // False makes every poll return at once, never yielding or waiting: only for
    // measuring what the waiting saves.
    bool pollWaits = true;
};

class SdlBackend : public Backend {
public:
    explicit SdlBackend(SdlOptions options = {});
    ~SdlBackend() override;

    int start() override;
    void stop() override;
    void beforePoll(bool idle) override;
    void delay(std::uint16_t ms) override;
    void consoleLine(std::string_view line) override;

private:
    SdlOptions options_;
};

// Called after every present with the framebuffer generation it showed. For the
// measurements in bench/; null (the default) for none.
using SdlPresentObserver = void (*)(std::uint64_t generation);
void setSdlPresentObserver(SdlPresentObserver observer);

// Paints the framebuffer into target at the largest integer scale that fits it (at least
// 1), centred, the rest black; pixel value 0 shows the background colour. Returns the
// scale. Used by the software path for every present.
int paintFramebuffer(SDL_Surface* target);

// Paints only the given framebuffer area (screen coordinates, inclusive) into target, placed
// as paintFramebuffer places the picture. Returns the target rectangle painted (inclusive;
// empty when x1 > x2). Used by the software path when only part of the picture changed.
ScreenRect paintFramebufferArea(SDL_Surface* target, const ScreenRect& area);

} // namespace tempora
