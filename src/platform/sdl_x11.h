// What the window backend does through X11 and Linux itself, where SDL has no call for
// it. Built only with X11 (TEMPORA_X11); elsewhere these fall back to what SDL does.
#pragma once

struct SDL_Window;

namespace tempora {

#if TEMPORA_X11

// Waits up to ms for an event on the window's X connection; false when the window is not
// on X, and the caller waits with SDL.
bool waitOnX11Connection(SDL_Window* window, int ms);

// False only on X with no window manager running, which could grant full screen.
bool windowManagerRuns(SDL_Window* window);

// Sets the timer slack of the process; returns the one before, or -1.
int setTimerSlack(unsigned long ns);
void restoreTimerSlack(int previous);

#else

inline bool waitOnX11Connection(SDL_Window*, int) {
    return false;
}
inline bool windowManagerRuns(SDL_Window*) {
    return true;
}
inline int setTimerSlack(unsigned long) {
    return -1;
}
inline void restoreTimerSlack(int) {}

#endif

} // namespace tempora
