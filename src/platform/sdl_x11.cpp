// The window backend's own X11 and Linux calls.
#include "sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/prctl.h>

namespace tempora {

namespace {

// The X connection of the window, or nullptr on another video driver.
Display* xDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

} // namespace

// SDL's own timed wait wakes itself with a message that the server may deliver after the
// window is gone (an X error at close), and it is not cut short by a signal, which must end
// the program at once: so the wait is a poll of the connection itself.
bool waitOnX11Connection(SDL_Window* window, int ms) {
    Display* d = xDisplay(window);
    if (!d) return false;
    if (!XPending(d) && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, ms);
    }
    return true;
}

bool windowManagerRuns(SDL_Window* window) {
    Display* d = xDisplay(window);
    if (!d) return true;
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType,
                                    &type, &format, &items, &after, &data) == Success &&
                 items > 0;
    if (data) XFree(data);
    return found;
}

// A short spin needs a sleep that ends when asked, not up to the default 50 us later.
int setTimerSlack(unsigned long ns) {
    int previous = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    prctl(PR_SET_TIMERSLACK, ns, 0, 0, 0);
    return previous;
}

void restoreTimerSlack(int previous) {
    if (previous > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previous), 0, 0, 0);
}

} // namespace tempora
