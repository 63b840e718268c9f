// The floors the window figures are held against: the least a program can do on this X
// server to show the same pictures, wait in the same way and answer the same key.
//
//   FLOOR launch TOOLKIT startup PICTURE.ppm starts "FLOOR TOOLKIT startup ..." anew:
//                                            it opens a window, shows the picture and
//                                            prints "first_present_ms MS" from the fork
//   FLOOR TOOLKIT idle PICTURE.ppm           shows the picture and blocks until an X
//                                            event (an expose shows it again) or SIGTERM
//   FLOOR TOOLKIT blink A.ppm B.ppm          shows A, then every 100 ms the pixels where A
//                                            and B differ from the other one, sleeping to
//                                            each deadline in the same wait
//   FLOOR TOOLKIT keys MAIN.ppm MENU.ppm     shows MAIN; F2 shows the area where MENU
//                                            differs, Escape puts MAIN back; at SIGTERM
//                                            prints every present as "present NS NAME"
//
// TOOLKIT is xlib (a bare Xlib window, XShmPutImage) or sdl (a bare SDL window, its window
// surface and SDL_UpdateWindowSurfaceRects). Each is a program of its own, built from this
// file: floor-xlib links libX11 and libXext only, so its start carries no SDL loading;
// floor-sdl links SDL as the program does. A change is sent as the rectangles the program
// sends for it, found by the program's own code. Both block in ppoll on the X connection with
// SIGTERM unblocked only inside the wait, as the program does. The window is titled
// "TEMPORA", 640x480 at the largest integer scale that fits the screen, so bench/run.sh
// finds and grabs it as it does the program's.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#if FLOOR_SDL
#include <SDL.h>
#include <SDL_syswm.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "launch_clock.h"
#include "platform/picture/changed_rects.h"

namespace {

using tempora::bench::monotonicNs;

constexpr int Width = 640, Height = 480;

struct Picture {
    std::vector<std::uint32_t> rgb; // 0xRRGGBB, Width x Height
};

bool readPpm(const char* path, Picture& p) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    if (!in || magic != "P6" || w != Width || h != Height || maxval != 255) return false;
    in.get();
    std::vector<unsigned char> bytes(static_cast<std::size_t>(w) * h * 3);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<std::size_t>(in.gcount()) != bytes.size()) return false;
    p.rgb.resize(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < p.rgb.size(); ++i)
        p.rgb[i] = (std::uint32_t{bytes[i * 3]} << 16) | (std::uint32_t{bytes[i * 3 + 1]} << 8) | bytes[i * 3 + 2];
    return true;
}

struct Rect {
    int x, y, w, h; // picture pixels
};
using Rects = std::vector<Rect>;

// Where a and b differ, as the rectangles the program sends for the same change (its own
// finder, platform/changed_rects.cpp), so that the floor sends the same pixels.
Rects difference(const Picture& a, const Picture& b) {
    static std::uint8_t ia[tempora::ScreenHeight][tempora::ScreenWidth], ib[tempora::ScreenHeight][tempora::ScreenWidth];
    std::vector<std::uint32_t> colours;
    auto index = [&](std::uint32_t c) {
        auto it = std::find(colours.begin(), colours.end(), c);
        if (it == colours.end()) it = colours.insert(colours.end(), c);
        return static_cast<std::uint8_t>(it - colours.begin());
    };
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            ia[y][x] = index(a.rgb[y * Width + x]);
            ib[y][x] = index(b.rgb[y * Width + x]);
        }
    tempora::ChangedRects found = tempora::takeChangedRects(ib, ia, {0, 0, Width - 1, Height - 1});
    Rects rects;
    for (int i = 0; i < found.count; ++i) {
        const tempora::ScreenRect& r = found.rects[i];
        rects.push_back({r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1});
    }
    return rects;
}

volatile sig_atomic_t stopped = 0;
extern "C" void onTerm(int) { stopped = 1; }
sigset_t waitMask; // the mask inside a wait: SIGTERM unblocked

void blockTerm() {
    struct sigaction sa{};
    sa.sa_handler = onTerm;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, &waitMask);
    sigdelset(&waitMask, SIGTERM);
}

// Waits for the X connection until the deadline (0: none). True when it is readable.
bool waitX(int fd, std::int64_t deadline) {
    pollfd p{fd, POLLIN, 0};
    timespec ts{};
    timespec* timeout = nullptr;
    if (deadline) {
        std::int64_t left = std::max<std::int64_t>(0, deadline - monotonicNs());
        ts = {static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        timeout = &ts;
    }
    return ppoll(&p, 1, timeout, &waitMask) > 0;
}

struct Present {
    std::int64_t ns;
    const char* name;
};

// ---- the two toolkits -------------------------------------------------------------------

class FloorWindow {
public:
    virtual ~FloorWindow() = default;
    virtual bool open(int scale) = 0;
    virtual int fd() = 0;
    // Paints the rectangles of the picture and sends them; waits until the server has them.
    virtual void show(const Picture& p, const Rects& rects) = 0;
    // Takes every pending event: true when the picture must be shown whole again.
    // key receives "F2" or "Escape" when one was pressed.
    virtual bool events(const char** key) = 0;
};

#if !FLOOR_SDL
class XlibWindow : public FloorWindow {
public:
    bool open(int scale) override {
        d_ = XOpenDisplay(nullptr);
        if (!d_) return false;
        scale_ = scale;
        int s = DefaultScreen(d_);
        int w = Width * scale, h = Height * scale;
        int x = (DisplayWidth(d_, s) - w) / 2, y = (DisplayHeight(d_, s) - h) / 2;
        win_ = XCreateSimpleWindow(d_, RootWindow(d_, s), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                                   BlackPixel(d_, s), BlackPixel(d_, s));
        XStoreName(d_, win_, "TEMPORA");
        XSelectInput(d_, win_, ExposureMask | KeyPressMask | StructureNotifyMask);
        XMapWindow(d_, win_);
        gc_ = XCreateGC(d_, win_, 0, nullptr);
        // Shared memory, as SDL uses: the picture is not copied through the socket.
        Visual* v = DefaultVisual(d_, s);
        image_ = XShmCreateImage(d_, v, static_cast<unsigned>(DefaultDepth(d_, s)), ZPixmap, nullptr, &shm_,
                                 static_cast<unsigned>(w), static_cast<unsigned>(h));
        if (!image_) return false;
        shm_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * h, IPC_CREAT | 0600);
        if (shm_.shmid < 0) return false;
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        XShmAttach(d_, &shm_);
        XSync(d_, False);
        shmctl(shm_.shmid, IPC_RMID, nullptr); // gone with the last detach
        // Wait for the first expose: drawing before it is lost.
        XEvent e;
        do XWindowEvent(d_, win_, ExposureMask, &e);
        while (e.xexpose.count != 0);
        return true;
    }
    int fd() override { return ConnectionNumber(d_); }
    void show(const Picture& p, const Rects& rects) override {
        for (const Rect& r : rects) {
            for (int y = r.y * scale_; y < (r.y + r.h) * scale_; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(image_->data + static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line);
                const std::uint32_t* src = &p.rgb[static_cast<std::size_t>(y / scale_) * Width];
                for (int x = r.x * scale_; x < (r.x + r.w) * scale_; ++x) row[x] = src[x / scale_];
            }
            XShmPutImage(d_, win_, gc_, image_, r.x * scale_, r.y * scale_, r.x * scale_, r.y * scale_,
                         static_cast<unsigned>(r.w * scale_), static_cast<unsigned>(r.h * scale_), False);
        }
        XSync(d_, False);
    }
    bool events(const char** key) override {
        bool whole = false;
        while (XPending(d_)) {
            XEvent e;
            XNextEvent(d_, &e);
            if (e.type == Expose) whole = true;
            if (e.type == KeyPress) {
                KeySym sym = XLookupKeysym(&e.xkey, 0);
                if (sym == XK_F2) *key = "F2";
                if (sym == XK_Escape) *key = "Escape";
            }
        }
        return whole;
    }

private:
    Display* d_ = nullptr;
    ::Window win_ = 0;
    GC gc_{};
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    int scale_ = 1;
};
#else
class SdlWindow : public FloorWindow {
public:
    bool open(int scale) override {
        // What the program sets around SDL before it starts, so that the floor carries
        // SDL's own work only: no compose table read, no session bus started, X11 at once.
        setenv("XCOMPOSEFILE", "/dev/null", 0);
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        scale_ = scale;
        w_ = SDL_CreateWindow("TEMPORA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Width * scale,
                              Height * scale, 0);
        if (!w_) return false;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(w_, &info) || info.subsystem != SDL_SYSWM_X11) return false;
        d_ = info.info.x11.display;
        return SDL_GetWindowSurface(w_) != nullptr;
    }
    int fd() override { return ConnectionNumber(d_); }
    void show(const Picture& p, const Rects& rects) override {
        SDL_Surface* s = SDL_GetWindowSurface(w_);
        if (!s || s->format->BytesPerPixel != 4) return;
        std::vector<SDL_Rect> sent;
        std::uint32_t lastRgb = 0xFFFFFFFF, lastPixel = 0;
        for (const Rect& r : rects) {
            for (int y = r.y * scale_; y < (r.y + r.h) * scale_ && y < s->h; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
                const std::uint32_t* src = &p.rgb[static_cast<std::size_t>(y / scale_) * Width];
                for (int x = r.x * scale_; x < (r.x + r.w) * scale_ && x < s->w; ++x) {
                    std::uint32_t c = src[x / scale_];
                    if (c != lastRgb)
                        lastRgb = c, lastPixel = SDL_MapRGB(s->format, static_cast<Uint8>(c >> 16),
                                                            static_cast<Uint8>(c >> 8), static_cast<Uint8>(c));
                    row[x] = lastPixel;
                }
            }
            sent.push_back({r.x * scale_, r.y * scale_, r.w * scale_, r.h * scale_});
        }
        SDL_UpdateWindowSurfaceRects(w_, sent.data(), static_cast<int>(sent.size()));
    }
    bool events(const char** key) override {
        bool whole = false;
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            if (e.type == SDL_WINDOWEVENT &&
                (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN))
                whole = true;
            if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                if (e.key.keysym.scancode == SDL_SCANCODE_F2) *key = "F2";
                if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) *key = "Escape";
            }
        }
        return whole;
    }
    // Xlib may hold events it read while waiting for a reply; only then is the socket
    // quiet although something is waiting.
    bool queued() { return XPending(d_) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

private:
    SDL_Window* w_ = nullptr;
    Display* d_ = nullptr;
    int scale_ = 1;
};
#endif

int screenScale() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    int s = DefaultScreen(d);
    int scale = std::max(1, std::min(DisplayWidth(d, s) / Width, DisplayHeight(d, s) / Height));
    XCloseDisplay(d);
    return scale;
}

const Rects whole{{0, 0, Width, Height}};

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "launch") == 0) return tempora::bench::launchAgain(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: floor-xlib xlib|floor-sdl sdl startup|idle|blink|keys PICTURE.ppm [PICTURE.ppm]\n");
        return 2;
    }
    std::string toolkit = argv[1], mode = argv[2];
    std::int64_t t0 = tempora::bench::launchTimeNs();
    std::vector<Picture> pictures(static_cast<std::size_t>(argc - 3));
    for (int i = 3; i < argc; ++i)
        if (!readPpm(argv[i], pictures[static_cast<std::size_t>(i - 3)])) {
            std::fprintf(stderr, "floor: cannot read %s\n", argv[i]);
            return 1;
        }
    if ((mode == "blink" || mode == "keys") && pictures.size() < 2) return 2;
#if FLOOR_SDL
    if (toolkit != "sdl") return 2;
    SdlWindow sdl;
    FloorWindow* w = &sdl;
#else
    if (toolkit != "xlib") return 2;
    XlibWindow xlib;
    FloorWindow* w = &xlib;
#endif
    blockTerm();
    if (!w->open(mode == "startup" ? 2 : screenScale())) {
        std::fprintf(stderr, "floor: no window\n");
        return 1;
    }
    const Picture* shown = &pictures[0];
    w->show(*shown, whole);
    if (mode == "startup") {
        std::printf("first_present_ms %.1f\n", static_cast<double>(monotonicNs() - t0) / 1e6);
        return 0;
    }

    std::vector<Present> presents;
    Rects changed = mode == "idle" ? whole : difference(pictures[0], pictures[1]);
    std::int64_t next = mode == "blink" ? monotonicNs() + 100000000 : 0;
    bool phase = false;
    while (!stopped) {
#if FLOOR_SDL
        bool pending = sdl.queued();
#else
        bool pending = false;
#endif
        if (!pending) waitX(w->fd(), next);
        const char* key = nullptr;
        bool redraw = w->events(&key);
        if (mode == "blink" && monotonicNs() >= next) {
            phase = !phase;
            w->show(pictures[phase ? 1 : 0], changed);
            next += 100000000;
        }
        if (mode == "keys" && key) {
            const Picture* p = std::strcmp(key, "F2") == 0 ? &pictures[1] : &pictures[0];
            if (p != shown) {
                shown = p;
                w->show(*shown, changed);
                presents.push_back({monotonicNs(), p == &pictures[1] ? "menu" : "main"});
            }
        }
        if (redraw) w->show(mode == "blink" ? pictures[phase ? 1 : 0] : *shown, whole);
    }
    for (const Present& p : presents) std::printf("present %lld %s\n", static_cast<long long>(p.ns), p.name);
    return 0;
}
