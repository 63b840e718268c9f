// Does: a resizable window, the largest whole scale that fits, black borders; full screen
// on F11 and Alt+Enter (keys the program never sees); stop on window close, SIGINT and
// SIGTERM; changed-rectangle present, at most once a refresh, whole again on expose,
// resize and render reset; idle waits on the X connection with no wake-up; real-time
// delays to an absolute deadline; present hooks for the measurements.
//
// The SDL2 window backend: shows the framebuffer in a window titled "TEMPORA", collects
// its keys in PC codes and keeps real time.
//
// The window is 640x480 logical pixels at the largest integer scale that fits the
// desktop, black borders around the picture when the window is larger. F11 and Alt+Enter
// switch full screen. Closing the window, SIGINT or SIGTERM end the program through
// ProgramStop from the next poll or delay; during start-up a signal ends it at once, with
// the same exit status 0. On X an idle program sleeps in one wait until an
// event or a signal comes, and a present sends only the pixels that changed.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/framebuffer.h"

struct SDL_Surface;
struct SDL_Window;

namespace tempora {

// Ways to present other than the window surface, for the comparisons in bench/, which
// implements them; the program presents with these defaults. Called after the window is
// made (false: it cannot be shown that way, the graphics error), for every present (true:
// presented, the surface path is skipped), when SDL lost the render device, and before
// the window closes.
class SdlPresentHooks {
public:
    virtual ~SdlPresentHooks() = default;
    virtual bool openPresenter(SDL_Window*) { return true; }
    virtual bool presentWhole(SDL_Window*) { return false; }
    virtual void renderDeviceReset(SDL_Window*) {}
    virtual void closePresenter() {}
    // Called by every present with what it sent: the framebuffer rectangles (inclusive),
    // or count -1 for the whole picture.
    virtual void sent(const ScreenRect* /*rects*/, int /*count*/) {}
    // Called after every present with the framebuffer generation it showed.
    virtual void presented(std::uint64_t /*generation*/) {}
};

class SdlBackend : public Backend {
public:
    SdlBackend();
    ~SdlBackend() override;

    int start() override;
    void stop() override;
    void beforePoll(bool idle) override;
    void delay(std::uint16_t programMs, double ms) override;
    void consoleLine(std::string_view line) override;

    // What every poll does before it may wait: lets a stop signal in, takes the window's
    // events and presents when a present is due.
    void serviceWindow();

    // Hands the presents to hooks (bench/'s measurements); null puts the window's own back.
    void setPresentHooks(SdlPresentHooks* hooks) { hooks_ = hooks ? hooks : &ownHooks_; }

private:
    SdlPresentHooks ownHooks_;
    SdlPresentHooks* hooks_ = &ownHooks_;
};

// Paints the framebuffer into target at the largest integer scale that fits it (at least
// 1), centred, the rest black; pixel value 0 shows the background colour. Returns the
// scale. Used by the software path for every present.
int paintFramebuffer(SDL_Surface* target);

// Paints only the given framebuffer area (screen coordinates, inclusive) into target, placed
// as paintFramebuffer places the picture. Returns the target rectangle painted (inclusive;
// empty when x1 > x2). Used by the software path when only part of the picture changed.
ScreenRect paintFramebufferArea(SDL_Surface* target, const ScreenRect& area);

} // namespace tempora
