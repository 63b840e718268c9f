// Types keys into a window through XTest, the path a real keyboard's keys take through
// the X server, and prints when each key went down:
//   press_keys WINDOW_ID GAP_MS KEYSYM...      e.g. press_keys 0x200002 150 F2 Down Return
// Prints "KEYSYM NS" per key, NS the CLOCK_MONOTONIC time just before the press was
// sent, so a present timestamped in the program can be matched against it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "launch_clock.h"

namespace {

using tempora::bench::monotonicNs;

void sleepMs(long ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: press_keys WINDOW_ID GAP_MS KEYSYM...\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "press_keys: the X server has no XTEST\n");
        return 1;
    }
    Window w = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    long gap = std::strtol(argv[2], nullptr, 10);
    // XTest keys go to the focus window; there is no window manager to give it.
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    sleepMs(50);
    for (int i = 3; i < argc; ++i) {
        KeySym sym = XStringToKeysym(argv[i]);
        KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
        if (code == 0) {
            std::fprintf(stderr, "press_keys: no key for '%s'\n", argv[i]);
            return 2;
        }
        long long t = monotonicNs();
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XFlush(d);
        sleepMs(20);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        XFlush(d);
        std::printf("%s %lld\n", argv[i], t);
        if (i + 1 < argc) sleepMs(gap);
    }
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}
