// Asks a window to close the way a window manager does, with WM_DELETE_WINDOW:
//   send_close WINDOW_ID [PID]
// With PID, waits up to 5 s for that process to end and prints "close_to_exit_ms MS",
// the time from the request to the end of the process (seen through a pidfd, so the
// process need not be our child).
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "launch_clock.h"

namespace {

double monotonicMs() { return static_cast<double>(tempora::bench::monotonicNs()) / 1e6; }

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: send_close WINDOW_ID [PID]\n");
        return 2;
    }
    int pidfd = -1;
    if (argc == 3) {
        // The raw call: glibc's C++ declaration of pidfd_open does not link.
        pidfd = static_cast<int>(syscall(SYS_pidfd_open, std::atol(argv[2]), 0));
        if (pidfd < 0) {
            std::perror("send_close: pidfd_open");
            return 1;
        }
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    Window w = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    double sent = monotonicMs();
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
    int status = 0;
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        if (poll(&p, 1, 5000) == 1) {
            std::printf("close_to_exit_ms %.2f\n", monotonicMs() - sent);
        } else {
            std::printf("close_to_exit_ms timeout\n");
            status = 1;
        }
        close(pidfd);
    }
    XCloseDisplay(d);
    return status;
}
