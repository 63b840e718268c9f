// The SDL2 window backend.
//
//   start/stop        SDL video, the window, the signal handlers
//   pumpEvents        drains SDL's queue: keys, window events, the stop request
//   presentIfDue      shows the framebuffer when it changed, once per display refresh
//   beforePoll/delay  the two ways the program waits
#include "sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "framebuffer.h"
#include "key_queue.h"
#include "sdl_keys.h"
#include "sdl_x11.h"

namespace tempora {

namespace {

constexpr int IdleWaitMs = 100;       // bounds an idle poll's wait, so a signal is seen
constexpr double QuietEndMs = 6;      // the end of a delay takes no events
constexpr double SpinMs = 0.25;       // and its last moment is spun, not slept
constexpr unsigned long TimerSlackNs = 1000; // so the sleep before the spin wakes on time
constexpr double PresentMarginMs = 8; // no present this close to a delay's end

volatile std::sig_atomic_t signalStop = 0;

extern "C" void onStopSignal(int) { signalStop = 1; }

struct WindowState {
    bool started = false;
    SdlBackend* backend = nullptr; // for its present hooks
    SDL_Window* window = nullptr;
    bool fullScreen = false;
    bool stopRequested = false;
    KeyPairing pairing;

    // Presenting.
    std::uint64_t shownGeneration = 0;
    SDL_Surface* paintedSurface = nullptr; // the window surface as last painted whole
    int paintedWidth = 0, paintedHeight = 0;
    bool redrawRequested = true; // expose, resize, restore, render reset
    std::uint64_t lastPresent = 0; // performance counter
    std::uint64_t presentInterval = 0;
    std::uint64_t ticksPerSecond = 1;

    // A delay since the last poll: the program paces itself, so the poll need not yield.
    bool delayedSinceLastPoll = false;

    struct sigaction oldInt{}, oldTerm{};
    int oldTimerSlack = -1;
};

WindowState win;

std::uint64_t now() { return SDL_GetPerformanceCounter(); }

double ticksToMs(std::uint64_t ticks) {
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(win.ticksPerSecond);
}

std::uint64_t msToTicks(double ms) {
    return static_cast<std::uint64_t>(ms * static_cast<double>(win.ticksPerSecond) / 1000.0);
}

// ---- Presenting -----------------------------------------------------------------------

struct Rgb {
    std::uint8_t r, g, b;
};

Rgb paletteColour(std::uint8_t pixel) {
    std::uint32_t rgb = standardPalette[pixel == 0 ? (drawing.backgroundColour & 15) : (pixel & 15)];
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb)};
}

// Where the picture stands in a target: its scale and the top-left corner.
struct Placement {
    int scale, ox, oy;
};

Placement placementIn(const SDL_Surface* target) {
    int scale = std::max(1, std::min(target->w / ScreenWidth, target->h / ScreenHeight));
    return {scale, std::max(0, (target->w - ScreenWidth * scale) / 2),
            std::max(0, (target->h - ScreenHeight * scale) / 2)};
}

// Columns x1..x2 of one framebuffer row widened scale times into row (which starts at
// column x1); Scale 0 means "scale" at run time. width: target pixels to write.
template <typename Pixel, int Scale>
void widenRow(Pixel* row, const std::uint8_t* src, const Pixel mapped[16], int scale, int x1,
              int x2, int width) {
    const int s = Scale ? Scale : scale;
    if (width == (x2 - x1 + 1) * s) {
        for (int sx = x1; sx <= x2; ++sx) {
            Pixel p = mapped[src[sx] & 15];
            for (int k = 0; k < s; ++k) *row++ = p;
        }
        return;
    }
    for (int x = 0; x < width; ++x) row[x] = mapped[src[x1 + x / s] & 15];
}

template <typename Pixel>
void scaleRows(SDL_Surface* target, const std::uint32_t mapped32[16], Placement at,
               const ScreenRect& area) {
    Pixel mapped[16];
    for (int i = 0; i < 16; ++i) mapped[i] = static_cast<Pixel>(mapped32[i]);
    const int scale = at.scale;
    auto* base = static_cast<std::uint8_t*>(target->pixels);
    const int left = at.ox + area.x1 * scale;
    const int width = std::min((area.x2 - area.x1 + 1) * scale, target->w - left);
    if (width <= 0) return;
    for (int y = area.y1; y <= area.y2; ++y) {
        int ty = at.oy + y * scale;
        if (ty >= target->h) break;
        auto* row = reinterpret_cast<Pixel*>(base + static_cast<std::ptrdiff_t>(ty) * target->pitch) + left;
        const std::uint8_t* src = framebuffer.pixels[y];
        switch (scale) {
        case 1: widenRow<Pixel, 1>(row, src, mapped, scale, area.x1, area.x2, width); break;
        case 2: widenRow<Pixel, 2>(row, src, mapped, scale, area.x1, area.x2, width); break;
        case 3: widenRow<Pixel, 3>(row, src, mapped, scale, area.x1, area.x2, width); break;
        default: widenRow<Pixel, 0>(row, src, mapped, scale, area.x1, area.x2, width); break;
        }
        for (int k = 1; k < scale && ty + k < target->h; ++k) {
            std::memcpy(base + static_cast<std::ptrdiff_t>(ty + k) * target->pitch +
                            static_cast<std::ptrdiff_t>(left) * static_cast<std::ptrdiff_t>(sizeof(Pixel)),
                        row, static_cast<std::size_t>(width) * sizeof(Pixel));
        }
    }
}

// Three-byte pixels, one byte at a time in memory order.
void scaleRows24(SDL_Surface* target, const std::uint32_t mapped[16], Placement at,
                 const ScreenRect& area) {
    const int scale = at.scale;
    auto* base = static_cast<std::uint8_t*>(target->pixels);
    const int left = at.ox + area.x1 * scale;
    const int width = std::min((area.x2 - area.x1 + 1) * scale, target->w - left);
    std::uint8_t bytes[16][3];
    for (int i = 0; i < 16; ++i) std::memcpy(bytes[i], &mapped[i], 3); // little-endian layout
    for (int y = area.y1; y <= area.y2; ++y) {
        int ty = at.oy + y * scale;
        if (ty >= target->h) break;
        for (int k = 0; k < scale && ty + k < target->h; ++k) {
            std::uint8_t* row = base + static_cast<std::ptrdiff_t>(ty + k) * target->pitch + left * 3;
            for (int x = 0; x < width; ++x)
                std::memcpy(row + x * 3, bytes[framebuffer.pixels[y][area.x1 + x / scale] & 15], 3);
        }
    }
}

// Paints the area of the framebuffer (screen coordinates, inclusive) into target.
void paintArea(SDL_Surface* target, Placement at, const ScreenRect& area) {
    std::uint32_t mapped[16];
    for (int i = 0; i < 16; ++i) {
        Rgb c = paletteColour(static_cast<std::uint8_t>(i));
        mapped[i] = SDL_MapRGB(target->format, c.r, c.g, c.b);
    }
    bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    switch (target->format->BytesPerPixel) {
    case 4: scaleRows<std::uint32_t>(target, mapped, at, area); break;
    case 2: scaleRows<std::uint16_t>(target, mapped, at, area); break;
    case 1: scaleRows<std::uint8_t>(target, mapped, at, area); break;
    case 3: scaleRows24(target, mapped, at, area); break;
    default: break;
    }
    if (locked) SDL_UnlockSurface(target);
}

} // namespace

int paintFramebuffer(SDL_Surface* target) {
    if (!target || target->w <= 0 || target->h <= 0) return 1;
    const Placement at = placementIn(target);
    std::uint32_t black = SDL_MapRGB(target->format, 0, 0, 0);
    int pw = ScreenWidth * at.scale, ph = ScreenHeight * at.scale;
    SDL_Rect borders[] = {
        {0, 0, target->w, at.oy},
        {0, at.oy + ph, target->w, target->h - at.oy - ph},
        {0, at.oy, at.ox, ph},
        {at.ox + pw, at.oy, target->w - at.ox - pw, ph},
    };
    for (SDL_Rect& r : borders) {
        if (r.w > 0 && r.h > 0) SDL_FillRect(target, &r, black);
    }
    paintArea(target, at, {0, 0, ScreenWidth - 1, ScreenHeight - 1});
    return at.scale;
}

ScreenRect paintFramebufferArea(SDL_Surface* target, const ScreenRect& area) {
    if (!target || target->w <= 0 || target->h <= 0 || area.x1 > area.x2 || area.y1 > area.y2)
        return {0, 0, -1, -1};
    const ScreenRect a{std::max(area.x1, 0), std::max(area.y1, 0),
                       std::min(area.x2, ScreenWidth - 1), std::min(area.y2, ScreenHeight - 1)};
    const Placement at = placementIn(target);
    paintArea(target, at, a);
    return {at.ox + a.x1 * at.scale, at.oy + a.y1 * at.scale,
            std::min(at.ox + (a.x2 + 1) * at.scale, target->w) - 1,
            std::min(at.oy + (a.y2 + 1) * at.scale, target->h) - 1};
}

namespace {

// Only what changed since the last present is painted and sent, unless the window needs
// the whole picture again (expose, resize, a new surface).
void present() {
    std::uint64_t generation = framebuffer.generation;
    ScreenRect changed = takeChangedArea();
    if (win.backend->presentWhole(win.window)) {
        // presented another way
    } else if (SDL_Surface* surface = SDL_GetWindowSurface(win.window)) {
        bool whole = win.redrawRequested || surface != win.paintedSurface ||
                     surface->w != win.paintedWidth || surface->h != win.paintedHeight;
        if (whole) {
            paintFramebuffer(surface);
            SDL_UpdateWindowSurface(win.window);
            win.paintedSurface = surface;
            win.paintedWidth = surface->w;
            win.paintedHeight = surface->h;
        } else {
            ScreenRect r = paintFramebufferArea(surface, changed);
            if (r.x1 <= r.x2 && r.y1 <= r.y2) {
                SDL_Rect rect{r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1};
                SDL_UpdateWindowSurfaceRects(win.window, &rect, 1);
            }
        }
    }
    win.shownGeneration = generation;
    win.redrawRequested = false;
    win.lastPresent = now();
    win.backend->presented(generation);
}

bool presentPending() { return win.redrawRequested || win.shownGeneration != framebuffer.generation; }

// Ticks until a pending present may happen (0: now), or UINT64_MAX when none is pending.
std::uint64_t ticksUntilPresent() {
    if (!presentPending()) return UINT64_MAX;
    std::uint64_t t = now(), due = win.lastPresent + win.presentInterval;
    return t >= due ? 0 : due - t;
}

void presentIfDue() {
    if (ticksUntilPresent() == 0) present();
}

// ---- Events ---------------------------------------------------------------------------

void toggleFullScreen() {
    // Full screen is granted by the window manager. With none on X, SDL would take the
    // window for screen-sized all the same and paint the picture off its place, so the
    // key is ignored.
    if (!win.fullScreen && !windowManagerRuns(win.window)) return;
    win.fullScreen = !win.fullScreen;
    SDL_SetWindowFullscreen(win.window, win.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    win.redrawRequested = true;
}

void takePress(const std::optional<SdlKeyPress>& press) {
    if (!press) return;
    if (isFullScreenToggle(*press)) {
        if (!press->repeat) toggleFullScreen();
        return;
    }
    if (std::optional<PcKey> key = translateKey(*press)) pushKey(*key);
}

void handleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        win.stopRequested = true;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            win.stopRequested = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            win.redrawRequested = true;
            break;
        default:
            break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
        win.redrawRequested = true;
        break;
    case SDL_RENDER_DEVICE_RESET:
        win.backend->renderDeviceReset(win.window);
        win.redrawRequested = true;
        break;
    default:
        takePress(pairKeyEvent(win.pairing, e));
        break;
    }
}

void throwIfStopped() {
    if (signalStop || win.stopRequested) throw ProgramStop{};
}

void pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    // A key's text comes with it; a key still held when the queue is empty typed none.
    takePress(flushKeyPairing(win.pairing));
    throwIfStopped();
}

// Waits up to ms for the next event, then takes everything that came. On X the wait is on
// the connection itself (sdl_x11.cpp says why); elsewhere SDL's own timed wait.
void waitForEvents(int ms) {
    if (ms > 0 && !waitOnX11Connection(win.window, ms)) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, ms)) handleEvent(e);
    }
    pumpEvents();
}

int ticksToWholeMs(std::uint64_t ticks) {
    double ms = ticksToMs(ticks);
    return ms >= 1e6 ? 1000000 : static_cast<int>(ms);
}

// The largest integer scale whose window, frame included, fits the usable desktop.
int windowScale(int display, int frameHeight, int frameWidth) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return 1;
    int byWidth = (usable.w - frameWidth) / ScreenWidth;
    int byHeight = (usable.h - frameHeight) / ScreenHeight;
    return std::max(1, std::min(byWidth, byHeight));
}

// Without a runtime directory no Wayland connection can be made, and trying prints an
// error line of its own on stderr; the graphics error must be the only line there.
void skipUnusableWayland() {
    if (SDL_getenv("SDL_VIDEODRIVER") || SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("XDG_RUNTIME_DIR"))
        return;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, SDL_getenv("DISPLAY") ? "x11" : "kmsdrm");
}

void installSignalHandlers() {
    signalStop = 0;
    struct sigaction sa{};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &win.oldInt);
    sigaction(SIGTERM, &sa, &win.oldTerm);
}

void restoreSignalHandlers() {
    sigaction(SIGINT, &win.oldInt, nullptr);
    sigaction(SIGTERM, &win.oldTerm, nullptr);
}

void closeWindow() {
    if (win.backend) win.backend->closePresenter();
    if (win.window) SDL_DestroyWindow(win.window);
    win.window = nullptr;
    SDL_Quit();
}

} // namespace

SdlBackend::SdlBackend() = default;

SdlBackend::~SdlBackend() { stop(); }

int SdlBackend::start() {
    if (win.started) return 0;
    win = WindowState{};
    win.backend = this;
    installSignalHandlers();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");

    skipUnusableWayland();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        restoreSignalHandlers();
        return -2;
    }
    // SDL falls back to an invisible driver when there is no display.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        SDL_Quit();
        restoreSignalHandlers();
        return -2;
    }

    int scale = windowScale(0, 0, 0);
    win.window = SDL_CreateWindow("TEMPORA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  ScreenWidth * scale, ScreenHeight * scale, SDL_WINDOW_RESIZABLE);
    if (!win.window) {
        closeWindow();
        restoreSignalHandlers();
        return -2;
    }
    // The frame is known only once the window is shown; step down if it does not fit.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (scale > 1 && SDL_GetWindowBordersSize(win.window, &top, &left, &bottom, &right) == 0) {
        int display = std::max(0, SDL_GetWindowDisplayIndex(win.window));
        int fitting = windowScale(display, top + bottom, left + right);
        if (fitting < scale) {
            scale = fitting;
            SDL_SetWindowSize(win.window, ScreenWidth * scale, ScreenHeight * scale);
            SDL_SetWindowPosition(win.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    SDL_SetWindowMinimumSize(win.window, ScreenWidth, ScreenHeight);
    if (!openPresenter(win.window)) {
        closeWindow();
        restoreSignalHandlers();
        return -2;
    }

    // A short spin needs a sleep that ends when asked, not up to the default 50 us later.
    win.oldTimerSlack = setTimerSlack(TimerSlackNs);
    win.ticksPerSecond = SDL_GetPerformanceFrequency();
    SDL_DisplayMode mode{};
    int refresh = 60;
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(win.window)), &mode) == 0 &&
        mode.refresh_rate > 0)
        refresh = mode.refresh_rate;
    win.presentInterval = win.ticksPerSecond / static_cast<std::uint64_t>(refresh);
    win.lastPresent = now() - win.presentInterval;
    win.shownGeneration = framebuffer.generation - 1;
    SDL_StartTextInput();
    win.started = true;
    return 0;
}

void SdlBackend::stop() {
    if (!win.started) return;
    restoreTimerSlack(win.oldTimerSlack);
    closeWindow();
    restoreSignalHandlers();
    win.started = false;
}

void SdlBackend::serviceWindow() {
    if (!win.started) return;
    pumpEvents();
    presentIfDue();
}

void SdlBackend::beforePoll(bool idle) {
    if (!win.started) return;
    serviceWindow();
    bool paced = win.delayedSinceLastPoll;
    win.delayedSinceLastPoll = false;
    if (!keyQueueEmpty()) return;
    if (idle) {
        // Nothing to do but wait for the user; a present still due bounds the wait.
        std::uint64_t untilPresent = ticksUntilPresent();
        int ms = IdleWaitMs;
        if (untilPresent != UINT64_MAX) ms = std::min(ms, ticksToWholeMs(untilPresent) + 1);
        waitForEvents(ms);
        presentIfDue();
    } else if (!paced) {
        waitForEvents(1); // a short yield keeps a loop of polls off the processor
    }
}

void SdlBackend::delay(std::uint16_t ms) {
    if (!win.started) return;
    std::uint64_t end = now() + msToTicks(speed_ == 1 ? ms : ms / speed_);
    win.delayedSinceLastPoll = true;
    // Events are taken and frames presented until the quiet end: there nothing runs but
    // a precise sleep and the spin, so no window work can make the delay late.
    for (;;) {
        pumpEvents();
        std::uint64_t t = now();
        if (t >= end) return;
        double left = ticksToMs(end - t);
        if (left > PresentMarginMs) {
            presentIfDue();
            t = now();
            if (t >= end) return;
            left = ticksToMs(end - t);
        }
        if (left <= QuietEndMs + 1) break;
        double waitMs = left - QuietEndMs;
        std::uint64_t untilPresent = ticksUntilPresent();
        if (untilPresent != UINT64_MAX && left > PresentMarginMs)
            waitMs = std::min(waitMs, ticksToMs(untilPresent) + 0.5);
        waitForEvents(std::max(1, static_cast<int>(waitMs)));
    }
    std::uint64_t t = now();
    if (t < end && ticksToMs(end - t) > SpinMs) {
        double sleepMs = ticksToMs(end - t) - SpinMs;
        timespec ts{0, static_cast<long>(sleepMs * 1e6)};
        nanosleep(&ts, nullptr); // a signal cuts it short, which is only sooner
    }
    while (now() < end) {
        if (signalStop) throw ProgramStop{};
    }
    throwIfStopped();
}

void SdlBackend::consoleLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace tempora
