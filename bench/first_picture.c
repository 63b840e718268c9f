/* A window program's start, timed as the X server shows it:
 *
 *   first_picture WxH+X+Y EXPECTED.raw [--warm FILE]... -- COMMAND [ARGS...]
 *
 * Holds a DAMAGE object on the root window. Once the screen has been quiet for 100 ms, it
 * reads the clock, forks and runs COMMAND (the reading handed over in WINDOW_BENCH_T0_NS), and
 * reads the clock again when the server reports drawing that, with all it drew since the
 * fork, covers the whole rectangle and the screen there then holds EXPECTED pixel for pixel
 * (W x H pixels of 4 bytes, 0x00RRGGBB least significant byte first). Prints
 * "first_picture_ms MS checks N" (N: the times the rectangle was covered and compared),
 * then lets COMMAND run to its end (SIGTERM after 5 s). A --warm FILE is read before the
 * clock starts, as a picture ready before the program starts. Exit status: COMMAND's, or 1
 * when its picture was not shown within 10 s. Every program, the floors too, is timed the
 * same way: the time to the server's drawing is the same for all, the clock is outside. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static int64_t monotonic_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

/* The whole file in memory; size is set to its length. */
static unsigned char* read_file(const char* path, size_t* size) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return NULL;
    size_t cap = 1 << 20, n = 0;
    unsigned char* data = malloc(cap);
    for (;;) {
        if (n == cap) data = realloc(data, cap *= 2);
        ssize_t got = read(fd, data + n, cap - n);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            free(data);
            close(fd);
            return NULL;
        }
        if (got == 0) break;
        n += (size_t)got;
    }
    close(fd);
    *size = n;
    return data;
}

static int damage_event;

/* Takes the events that came; 1 when one was damage, each rectangle added to covered. */
static int take_damage(Display* d, Region covered) {
    int got = 0;
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != damage_event + XDamageNotify) continue;
        XDamageNotifyEvent* de = (XDamageNotifyEvent*)&e;
        if (covered) XUnionRectWithRegion(&de->area, covered, covered);
        got = 1;
    }
    return got;
}

static int wait_readable(Display* d, int ms) {
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    return XPending(d) > 0 || poll(&p, 1, ms) > 0;
}

/* The pixels of the rectangle that are not the expected ones (-1: no picture read). */
static long differing(Display* d, int x, int y, int w, int h, const uint32_t* expected) {
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!image) return -1;
    long n = 0;
    if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst) {
        n = -1;
    } else {
        for (int row = 0; row < h; ++row) {
            const uint32_t* got = (const uint32_t*)(image->data + (ptrdiff_t)row * image->bytes_per_line);
            const uint32_t* want = expected + (size_t)row * w;
            for (int col = 0; col < w; ++col) n += ((got[col] ^ want[col]) & 0xFFFFFF) != 0;
        }
    }
    XDestroyImage(image);
    return n;
}

static int reap(pid_t pid, int ms, int* status) {
    for (int waited = 0; waited <= ms; waited += 10) {
        if (waitpid(pid, status, WNOHANG) == pid) return 1;
        usleep(10000);
    }
    return 0;
}

int main(int argc, char** argv) {
    int w, h, x, y, command = 0;
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], "--") == 0) {
            command = i + 1;
            break;
        }
    if (argc < 5 || !command || command >= argc || sscanf(argv[1], "%dx%d+%d+%d", &w, &h, &x, &y) != 4 || w <= 0 ||
        h <= 0) {
        fprintf(stderr, "usage: first_picture WxH+X+Y EXPECTED.raw [--warm FILE]... -- COMMAND [ARGS...]\n");
        return 2;
    }
    size_t size = 0;
    uint32_t* expected = (uint32_t*)read_file(argv[2], &size);
    if (!expected || size != (size_t)w * h * 4) {
        fprintf(stderr, "first_picture: %s is not a %dx%d picture\n", argv[2], w, h);
        return 2;
    }
    for (int i = 3; i + 1 < command - 1; i += 2) {
        if (strcmp(argv[i], "--warm") != 0) return 2;
        size_t n;
        free(read_file(argv[i + 1], &n));
    }
    Display* d = XOpenDisplay(NULL);
    int error_base;
    if (!d || !XDamageQueryExtension(d, &damage_event, &error_base)) {
        fprintf(stderr, "first_picture: no X server with DAMAGE\n");
        return 2;
    }
    int major = 1, minor = 1;
    XDamageQueryVersion(d, &major, &minor);
    Damage damage = XDamageCreate(d, DefaultRootWindow(d), XDamageReportRawRectangles);
    XSync(d, False);
    /* The last program's window gone, its area painted again: quiet before the clock. */
    for (int64_t end = monotonic_ns() + 3000000000LL, quiet = monotonic_ns() + 100000000;
         monotonic_ns() < quiet && monotonic_ns() < end;)
        if (wait_readable(d, 20) && take_damage(d, NULL)) quiet = monotonic_ns() + 100000000;
    XDamageSubtract(d, damage, None, None);
    XSync(d, False);
    take_damage(d, NULL);

    Region covered = XCreateRegion();
    int64_t t0 = monotonic_ns();
    pid_t pid = fork();
    if (pid == 0) {
        char t0_text[32];
        snprintf(t0_text, sizeof t0_text, "%lld", (long long)t0);
        setenv("WINDOW_BENCH_T0_NS", t0_text, 1);
        close(ConnectionNumber(d));
        execvp(argv[command], argv + command);
        _exit(127);
    }
    if (pid < 0) return 2;
    int64_t t1 = 0;
    int checks = 0, status = 0, ended = 0;
    long last = -1;
    while (!t1 && monotonic_ns() - t0 < 10000000000LL) {
        if (!wait_readable(d, 50)) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = 1;
                break;
            }
            continue;
        }
        int64_t stamp = monotonic_ns();
        if (!take_damage(d, covered) || XRectInRegion(covered, x, y, (unsigned)w, (unsigned)h) != RectangleIn)
            continue;
        ++checks;
        if ((last = differing(d, x, y, w, h, expected)) == 0) t1 = stamp;
    }
    XDamageDestroy(d, damage);
    XSync(d, False);
    if (t1)
        printf("first_picture_ms %.3f checks %d\n", (double)(t1 - t0) / 1e6, checks);
    else
        printf("first_picture_ms - checks %d differing_pixels %ld\n", checks, last);
    fflush(stdout);
    if (!ended && !reap(pid, 5000, &status)) {
        kill(pid, SIGTERM);
        if (!reap(pid, 3000, &status)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    XCloseDisplay(d);
    if (!t1) return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
