/* The floors the window figures are held against: the least a program can do on this X
 * server to show the program's own pictures, wait in the same way and answer the same key.
 *
 *   FLOOR startup GEOMETRY PICTURE.raw       opens the window, shows the picture whole and
 *                                            stays a second (bench/first_picture times it)
 *   FLOOR idle GEOMETRY PICTURE.raw          shows the picture and blocks until an X event
 *                                            (an expose shows it again) or SIGTERM
 *   FLOOR blink GEOMETRY SHOWN.raw BLANK.raw SHOWN_MS BLANK_MS
 *                                            shows SHOWN; then, as the digit dialog's cursor,
 *                                            the pixels where the two differ from BLANK for
 *                                            BLANK_MS and from SHOWN for SHOWN_MS, sleeping
 *                                            to each deadline in the same wait
 *   FLOOR keys GEOMETRY MAIN.raw MENU.raw    shows MAIN; F2 shows the pixels where MENU
 *                                            differs, Escape puts MAIN back; at SIGTERM
 *                                            prints every present as "present NS NAME",
 *                                            its time when the server has it (XSync, as
 *                                            SDL's present waits), like the program's
 *
 * GEOMETRY is the program's window, WxH+X+Y; a picture is the program's window as a
 * screenshot showed it, W x H pixels of 4 bytes (0x00RRGGBB, least significant byte first:
 * the X server's own layout at depth 24), so nothing is converted or scaled: the picture is
 * ready before the clock starts, and only read from the file's pages in the page cache.
 *
 * floor-xlib is this file linking libX11 alone: the window of SDL's visual (DirectColor
 * where the screen has it, its colormap a linear ramp, as SDL makes it), no background (the
 * server paints nothing on map), the picture sent by XPutImage. floor-sdl is the same on a
 * bare SDL window: its window surface and SDL_UpdateWindowSurfaceRects, with the
 * environment the program sets around SDL. A change is sent as the bands of rows where the
 * two pictures differ, each as wide as its changed columns. Both block in ppoll on the X
 * connection with SIGTERM unblocked only inside the wait, as the program does. The window is
 * titled "TEMPORA", so bench/run.sh finds and grabs it as it does the program's. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#if FLOOR_SDL
#include <SDL.h>
#include <SDL_syswm.h>
#endif

static int64_t monotonic_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

static int width, height, left, top;

/* A picture file mapped, not read: its pages come from the page cache as they are sent. */
static const uint32_t* map_picture(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return NULL;
    struct stat st;
    void* p = MAP_FAILED;
    if (fstat(fd, &st) == 0 && st.st_size == (off_t)width * height * 4)
        p = mmap(NULL, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    return p == MAP_FAILED ? NULL : p;
}

typedef struct {
    int x, y, w, h;
} Rect;
enum { MaxRects = 16 };
typedef struct {
    Rect r[MaxRects];
    int n;
} Rects;

/* Where a and b differ: each band of consecutive changed rows, as wide as its changed
 * columns; past MaxRects bands the two closest are joined. */
static Rects difference(const uint32_t* a, const uint32_t* b) {
    Rects out = {.n = 0};
    int band = -1;
    for (int y = 0; y < height; ++y) {
        const uint32_t *ra = a + (size_t)y * width, *rb = b + (size_t)y * width;
        int x1 = -1, x2 = -1;
        for (int x = 0; x < width; ++x)
            if ((ra[x] ^ rb[x]) & 0xFFFFFF) {
                if (x1 < 0) x1 = x;
                x2 = x;
            }
        if (x1 < 0) {
            band = -1;
            continue;
        }
        if (band < 0) {
            if (out.n == MaxRects) {
                int best = 1;
                for (int i = 2; i < out.n; ++i)
                    if (out.r[i].y - (out.r[i - 1].y + out.r[i - 1].h) <
                        out.r[best].y - (out.r[best - 1].y + out.r[best - 1].h))
                        best = i;
                Rect* p = &out.r[best - 1];
                const Rect* q = &out.r[best];
                int l = p->x < q->x ? p->x : q->x;
                int r = p->x + p->w > q->x + q->w ? p->x + p->w : q->x + q->w;
                *p = (Rect){l, p->y, r - l, q->y + q->h - p->y};
                memmove(&out.r[best], &out.r[best + 1], sizeof(Rect) * (size_t)(out.n - best - 1));
                --out.n;
            }
            band = out.n++;
            out.r[band] = (Rect){x1, y, x2 - x1 + 1, 1};
            continue;
        }
        Rect* r = &out.r[band];
        int l = x1 < r->x ? x1 : r->x, rt = x2 + 1 > r->x + r->w ? x2 + 1 : r->x + r->w;
        r->x = l;
        r->w = rt - l;
        r->h = y - r->y + 1;
    }
    return out;
}

static volatile sig_atomic_t stopped = 0;
static void on_term(int sig) {
    (void)sig;
    stopped = 1;
}
static sigset_t wait_mask; /* the mask inside a wait: SIGTERM unblocked */

static void block_term(void) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_term;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, NULL);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, &wait_mask);
    sigdelset(&wait_mask, SIGTERM);
}

/* Waits for the X connection until the deadline (0: none); 1 when it is readable. */
static int wait_x(int fd, int64_t deadline) {
    struct pollfd p = {fd, POLLIN, 0};
    struct timespec ts, *timeout = NULL;
    if (deadline) {
        int64_t left_ns = deadline - monotonic_ns();
        if (left_ns < 0) left_ns = 0;
        ts.tv_sec = (time_t)(left_ns / 1000000000);
        ts.tv_nsec = (long)(left_ns % 1000000000);
        timeout = &ts;
    }
    return ppoll(&p, 1, timeout, &wait_mask) > 0;
}

static const Rects whole = {.r = {{0, 0, 0, 0}}, .n = -1};

/* ---- the two toolkits ------------------------------------------------------------------ */

#if !FLOOR_SDL
static Display* display;
static Window window;
static GC gc;
static XImage* images[2];
static int sync_shows; /* the keys: a present's time is when the server has it, as SDL's */

static int open_window(void) {
    display = XOpenDisplay(NULL);
    if (!display) return 0;
    int s = DefaultScreen(display);
    /* SDL's visual: DirectColor of the screen's depth where there is one, else TrueColor. */
    XVisualInfo vi;
    if (!XMatchVisualInfo(display, s, DefaultDepth(display, s), DirectColor, &vi) &&
        !XMatchVisualInfo(display, s, DefaultDepth(display, s), TrueColor, &vi))
        return 0;
    XSetWindowAttributes a;
    memset(&a, 0, sizeof a);
    a.background_pixmap = None;
    a.border_pixel = 0;
    a.backing_store = NotUseful;
    a.event_mask = ExposureMask | KeyPressMask | StructureNotifyMask;
    a.colormap = XCreateColormap(display, RootWindow(display, s), vi.visual,
                                 vi.class == DirectColor ? AllocAll : AllocNone);
    if (vi.class == DirectColor) {
        /* A linear ramp, so that the pixels show as the colours they hold. */
        XColor ramp[256];
        int n = vi.colormap_size < 256 ? vi.colormap_size : 256;
        for (int i = 0; i < n; ++i) {
            unsigned short v = (unsigned short)(i * 65535 / (n - 1));
            unsigned long p = (unsigned long)i * (n == 256 ? 1 : 256 / n);
            ramp[i] = (XColor){.pixel = (p << 16) | (p << 8) | p, .red = v, .green = v, .blue = v,
                               .flags = DoRed | DoGreen | DoBlue};
        }
        XStoreColors(display, a.colormap, ramp, n);
    }
    window = XCreateWindow(display, RootWindow(display, s), left, top, (unsigned)width, (unsigned)height, 0,
                           vi.depth, InputOutput, vi.visual,
                           CWBackPixmap | CWBorderPixel | CWBackingStore | CWColormap | CWEventMask, &a);
    XStoreName(display, window, "TEMPORA");
    XMapWindow(display, window);
    gc = XCreateGC(display, window, 0, NULL);
    /* Drawing before the first expose is lost. */
    XEvent e;
    do XWindowEvent(display, window, ExposureMask, &e);
    while (e.xexpose.count != 0);
    return 1;
}

static int wrap_picture(int i, const uint32_t* pixels, Visual* visual) {
    images[i] = XCreateImage(display, visual, 24, ZPixmap, 0, (char*)pixels, (unsigned)width, (unsigned)height,
                             32, width * 4);
    return images[i] && images[i]->bits_per_pixel == 32 && images[i]->byte_order == LSBFirst;
}

static int x_fd(void) { return ConnectionNumber(display); }

static void show(int picture, Rects rects) {
    XImage* image = images[picture];
    if (rects.n < 0)
        XPutImage(display, window, gc, image, 0, 0, 0, 0, (unsigned)width, (unsigned)height);
    for (int i = 0; i < rects.n; ++i) {
        const Rect* r = &rects.r[i];
        XPutImage(display, window, gc, image, r->x, r->y, r->x, r->y, (unsigned)r->w, (unsigned)r->h);
    }
    if (sync_shows)
        XSync(display, False);
    else
        XFlush(display);
}

/* Takes every pending event: 1 when the picture must be shown whole again. */
static int events(const char** key) {
    int again = 0;
    while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == Expose) again = 1;
        if (e.type == KeyPress) {
            KeySym sym = XLookupKeysym(&e.xkey, 0);
            if (sym == XK_F2) *key = "F2";
            if (sym == XK_Escape) *key = "Escape";
        }
    }
    return again;
}

static int queued(void) { return 0; }
#else
static SDL_Window* sdl_window;
static Display* display;
static const uint32_t* pictures[2];

static int open_window(void) {
    /* What the program sets around SDL before it starts, so that the floor carries SDL's
     * own work only: no compose table read, no session bus started, X11 at once. */
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    if (!getenv("DBUS_SESSION_BUS_ADDRESS")) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 0;
    sdl_window = SDL_CreateWindow("TEMPORA", left, top, width, height, 0);
    if (!sdl_window) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl_window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    display = info.info.x11.display;
    SDL_Surface* s = SDL_GetWindowSurface(sdl_window);
    return s && s->format->format == SDL_PIXELFORMAT_RGB888 && s->w == width && s->h == height;
}

static int wrap_picture(int i, const uint32_t* pixels, void* unused) {
    (void)unused;
    pictures[i] = pixels;
    return 1;
}

static int x_fd(void) { return ConnectionNumber(display); }

static void show(int picture, Rects rects) {
    SDL_Surface* s = SDL_GetWindowSurface(sdl_window);
    if (!s) return;
    if (rects.n < 0) rects = (Rects){.r = {{0, 0, width, height}}, .n = 1};
    SDL_Rect sent[MaxRects];
    for (int i = 0; i < rects.n; ++i) {
        const Rect* r = &rects.r[i];
        for (int y = r->y; y < r->y + r->h; ++y)
            memcpy((uint8_t*)s->pixels + (ptrdiff_t)y * s->pitch + (ptrdiff_t)r->x * 4,
                   pictures[picture] + (size_t)y * width + r->x, (size_t)r->w * 4);
        sent[i] = (SDL_Rect){r->x, r->y, r->w, r->h};
    }
    SDL_UpdateWindowSurfaceRects(sdl_window, sent, rects.n);
}

static int events(const char** key) {
    int again = 0;
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN))
            again = 1;
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            if (e.key.keysym.scancode == SDL_SCANCODE_F2) *key = "F2";
            if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) *key = "Escape";
        }
    }
    return again;
}

/* Xlib may hold events it read while waiting for a reply; only then is the socket quiet
 * although something is waiting. */
static int queued(void) { return XPending(display) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
#endif

typedef struct {
    int64_t ns;
    const char* name;
} Present;

int main(int argc, char** argv) {
    if (argc < 4 || sscanf(argv[2], "%dx%d+%d+%d", &width, &height, &left, &top) != 4 || width <= 0 ||
        height <= 0) {
        fprintf(stderr, "usage: floor-xlib|floor-sdl startup|idle|blink|keys WxH+X+Y PICTURE.raw...\n");
        return 2;
    }
    const char* mode = argv[1];
    int blink = strcmp(mode, "blink") == 0, keys = strcmp(mode, "keys") == 0;
    int count = blink || keys ? 2 : 1;
    if (argc < 3 + count + (blink ? 2 : 0)) return 2;
    const uint32_t* mapped[2] = {NULL, NULL};
    for (int i = 0; i < count; ++i)
        if (!(mapped[i] = map_picture(argv[3 + i]))) {
            fprintf(stderr, "floor: cannot map %s as a %dx%d picture\n", argv[3 + i], width, height);
            return 1;
        }
    int64_t phase_ns[2] = {0, 0}; /* how long each picture of the blink stays */
    if (blink) {
        phase_ns[0] = (int64_t)atoi(argv[5]) * 1000000;
        phase_ns[1] = (int64_t)atoi(argv[6]) * 1000000;
        if (phase_ns[0] <= 0 || phase_ns[1] <= 0) return 2;
    }
    block_term();
    if (!open_window()) {
        fprintf(stderr, "floor: no window of the program's size and format\n");
        return 1;
    }
#if FLOOR_SDL
    void* visual = NULL;
#else
    sync_shows = keys;
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    XWindowAttributes wa;
    if (XGetWindowAttributes(display, window, &wa)) visual = wa.visual;
#endif
    for (int i = 0; i < count; ++i)
        if (!wrap_picture(i, mapped[i], visual)) {
            fprintf(stderr, "floor: the server's pixels are not 32-bit 0x00RRGGBB\n");
            return 1;
        }
    int shown = 0;
    show(shown, whole);

    Rects changed = count == 2 ? difference(mapped[0], mapped[1]) : whole;
    int64_t now = monotonic_ns();
    int64_t next = blink ? now + phase_ns[0] : 0;
    if (strcmp(mode, "startup") == 0) next = now + 1000000000;
    Present presents[4096];
    int presented = 0;
    while (!stopped) {
        /* The connection is read only when something came: a deadline reads nothing. */
        int readable = queued() || wait_x(x_fd(), next);
        const char* key = NULL;
        int again = readable && events(&key);
        now = monotonic_ns();
        if (strcmp(mode, "startup") == 0 && now >= next) break;
        if (blink && now >= next) {
            shown = !shown;
            show(shown, changed);
            next += phase_ns[shown];
        }
        if (keys && key) {
            int p = strcmp(key, "F2") == 0;
            if (p != shown) {
                shown = p;
                show(shown, changed);
                if (presented < 4096) presents[presented++] = (Present){monotonic_ns(), p ? "menu" : "main"};
            }
        }
        if (again) show(shown, whole);
    }
    for (int i = 0; i < presented; ++i) printf("present %lld %s\n", (long long)presents[i].ns, presents[i].name);
    return 0;
}
