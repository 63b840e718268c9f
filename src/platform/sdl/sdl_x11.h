// What the window backend does through X11 and Linux itself, where SDL has no call for
// it. Built only with X11 (TEMPORA_X11); elsewhere these fall back to what SDL does.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace tempora {

#if TEMPORA_X11

// Before SDL starts: what a program that reads keys, not composed text, can skip.
void prepareX11Start();

// The compose table libX11 is to read, for the user's XCOMPOSEFILE (null: unset): that
// file when it is a regular file, else /dev/null.
const char* composeFileFor(const char* setting);

// SIGINT and SIGTERM are held back in this thread, and the threads SDL starts later, from
// holdStopSignals to releaseStopSignals, and let through only inside the calls below: a
// signal cannot slip in between the check of the stop flag and a wait without timeout.
// (A thread SDL started before passes them on to this one.)
void holdStopSignals();
void releaseStopSignals();

// True when the window is on X, so that the calls below can be used.
bool onX11(SDL_Window* window);

// Waits until the X connection has something, a stop signal comes or timeoutNs pass (less
// than 0: no timeout). True when there may be events to take.
bool waitOnX11Connection(SDL_Window* window, std::int64_t timeoutNs);

// True when events are waiting, read or not; one non-blocking read at most.
bool x11EventsWaiting(SDL_Window* window);

// Lets a stop signal held back since the last wait in, at once.
void letStopSignalsIn();

// False only on X with no window manager running, which could grant full screen.
bool windowManagerRuns(SDL_Window* window);

// Sets the timer slack of the process; returns the one before, or -1.
int setTimerSlack(unsigned long ns);
void restoreTimerSlack(int previous);

#else

inline void prepareX11Start() {}
inline const char* composeFileFor(const char* setting) {
    return setting;
}
inline void holdStopSignals() {}
inline void releaseStopSignals() {}
inline bool onX11(SDL_Window*) {
    return false;
}
inline bool waitOnX11Connection(SDL_Window*, std::int64_t) {
    return true;
}
inline bool x11EventsWaiting(SDL_Window*) {
    return true;
}
inline void letStopSignalsIn() {}
inline bool windowManagerRuns(SDL_Window*) {
    return true;
}
inline int setTimerSlack(unsigned long) {
    return -1;
}
inline void restoreTimerSlack(int) {}

#endif

} // namespace tempora
