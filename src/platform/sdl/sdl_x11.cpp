// The window backend's own X11 and Linux calls.
#include "sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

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

sigset_t maskBeforeHold;
sigset_t maskInWaits; // the mask before, with the stop signals let through
bool holding = false;

timespec durationOf(std::int64_t ns) {
    if (ns < 0) ns = 0;
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

// libdbus finds a session bus from this variable or from the user's bus socket in the
// runtime directory; with neither it starts dbus-launch, a process of its own.
bool sessionBusKnown() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st{};
    return runtime && stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

const char* composeFileFor(const char* setting) {
    struct stat st{};
    return setting && stat(setting, &st) == 0 && S_ISREG(st.st_mode) ? setting : "/dev/null";
}

void prepareX11Start() {
    // SDL opens an input method, for which libX11 reads the locale's whole table of compose
    // sequences (a fifth of the start-up in a UTF-8 locale). The program reads keys: the
    // layout's characters come from the key map all the same, and composed ones are never
    // ASCII but for a dead key followed by Space. A table of the user's own is kept when it
    // is a regular file, which has an end; anything else (/dev/zero, a FIFO nobody writes)
    // libX11 would read at start-up without end, at full speed or blocked.
    const char* setting = std::getenv("XCOMPOSEFILE");
    if (composeFileFor(setting) != setting) setenv("XCOMPOSEFILE", "/dev/null", 1);
    // SDL asks the session bus for an input method and the screen saver; with no bus to
    // ask, the answer is no without starting one.
    if (!sessionBusKnown()) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

void holdStopSignals() {
    if (holding) return;
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, &maskBeforeHold);
    maskInWaits = maskBeforeHold;
    sigdelset(&maskInWaits, SIGINT);
    sigdelset(&maskInWaits, SIGTERM);
    holding = true;
}

void releaseStopSignals() {
    if (!holding) return;
    pthread_sigmask(SIG_SETMASK, &maskBeforeHold, nullptr);
    holding = false;
}

bool onX11(SDL_Window* window) { return xDisplay(window) != nullptr; }

// SDL's own timed wait wakes itself with a message that the server may deliver after the
// window is gone (an X error at close), and it is not cut short by a signal, which must end
// the program at once: so the wait is on the connection itself. ppoll, as no sleep but it
// lets the signals in for the wait alone; its timeout is a duration, worked out from the
// caller's deadline just before.
bool waitOnX11Connection(SDL_Window* window, std::int64_t timeoutNs) {
    Display* d = xDisplay(window);
    if (!d) return true;
    // Xlib may have read events while it waited for a reply: then the socket is quiet.
    if (x11EventsWaiting(window)) return true;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    // The kernel may end a poll later by a thousandth of its timeout (its slack for any
    // timeout over 1 ms), so the timeout is shortened by that much to end by the deadline.
    timespec ts = durationOf(timeoutNs - timeoutNs / 1001);
    return ppoll(&p, 1, timeoutNs < 0 ? nullptr : &ts, holding ? &maskInWaits : nullptr) > 0;
}

bool x11EventsWaiting(SDL_Window* window) {
    Display* d = xDisplay(window);
    return !d || XPending(d) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void letStopSignalsIn() {
    timespec none{0, 0};
    ppoll(nullptr, 0, &none, holding ? &maskInWaits : nullptr);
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

// A sleep to a deadline ends when asked, not up to the default 50 us later.
int setTimerSlack(unsigned long ns) {
    int previous = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    prctl(PR_SET_TIMERSLACK, ns, 0, 0, 0);
    return previous;
}

void restoreTimerSlack(int previous) {
    if (previous > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previous), 0, 0, 0);
}

} // namespace tempora
