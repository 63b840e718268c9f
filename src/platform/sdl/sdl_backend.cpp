// The SDL2 window backend.
//
//   start/stop        SDL video, the window, the signal handlers
//   pumpEvents        drains SDL's queue: keys, window events, the stop request
//   presentIfDue      shows the framebuffer when it changed, once per display refresh
//   beforePoll/delay  the two ways the program waits
#include "sdl_backend.h"

#include <SDL.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/picture/canvas_scaler.h"
#include "platform/picture/changed_rects.h"
#include "platform/framebuffer.h"
#include "platform/key_queue.h"
#include "sdl_keys.h"
#include "sdl_message_box.h"
#include "sdl_x11.h"

namespace tempora {

namespace {

constexpr int IdleWaitMs = 100;       // bounds an idle wait with SDL's own, so a signal is seen
constexpr unsigned long TimerSlackNs = 1000; // so a sleep to a deadline wakes on time
constexpr double PresentMarginMs = 8; // no present this close to a delay's end
constexpr std::uint64_t NoDeadline = UINT64_MAX;

volatile std::sig_atomic_t signalStop = 0;
volatile std::sig_atomic_t startingUp = 0;
pthread_t mainThread;

// Until the window is up, SDL and Xlib may wait on the display without end (a server that
// takes the connection and never answers), and there is no poll to take the stop at: then
// a stop signal ends the program at once, with the exit status a stop has later on. After,
// the next poll or delay takes it.
extern "C" void onStopSignal(int sig) {
    if (startingUp) _exit(0);
    signalStop = 1;
    // A thread SDL started during start-up may take it; the main thread may be asleep in a
    // wait of its own with the signal held back, which the wait lets in.
    if (!pthread_equal(pthread_self(), mainThread)) pthread_kill(mainThread, sig);
}

} // namespace

// What one start of the window holds: made afresh by every start.
struct SdlWindowSession {
    bool started = false;
    SdlPresentHooks hooks; // none until it starts
    SdlBackend* owner = nullptr; // for its title and window actions
    SDL_Window* window = nullptr;
    bool onX = false; // waits on the X connection, stop signals held back outside them
    bool fullScreen = false;
    bool wholePixels = false;
    bool stopRequested = false;
    KeyPairing pairing;

    // The desktop's usable area the window was sized for (w 0: unknown), and whether its
    // frame has been seen since.
    SDL_Rect desktop{};
    bool framed = false;

    // Presenting.
    std::uint64_t shownGeneration = 0;
    SDL_Surface* paintedSurface = nullptr; // the window surface as last painted whole
    int paintedWidth = 0, paintedHeight = 0;
    std::uint8_t shownBackground = 0;
    bool redrawRequested = true; // expose, resize, restore, render reset
    bool settled = false;        // what the first present need not wait for is done
    std::uint64_t lastPresent = 0; // performance counter
    std::uint64_t presentInterval = 0;
    std::uint64_t ticksPerSecond = 1;

    // A title shown for a while, then the lasting one (the backend's) again.
    std::uint64_t titleUntil = 0; // performance counter, 0: none shown

    // A delay since the last poll: the program paces itself, so the poll need not yield.
    bool delayedSinceLastPoll = false;

    // Paused (F9, Pause): a delay holds where it is and goes on for what was left of it.
    bool paused = false;

    struct sigaction oldInt{}, oldTerm{};
    int oldTimerSlack = -1;
};

// Everything the window backend holds for its window: one per SdlBackend, made once.
struct SdlWindowState : SdlWindowSession {
    // The picture as the window shows it, so that a present sends only the pixels that
    // differ. Left as it is by a start: its first present writes it whole.
    std::uint8_t shownPixels[ScreenHeight][ScreenWidth];
    CanvasScaler scaler; // at the size of the picture in the window
};

namespace {

using WindowState = SdlWindowState;

std::uint64_t now() { return SDL_GetPerformanceCounter(); }

double ticksToMs(WindowState& win, std::uint64_t ticks) {
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(win.ticksPerSecond);
}

std::uint64_t msToTicks(WindowState& win, double ms) {
    return static_cast<std::uint64_t>(ms * static_cast<double>(win.ticksPerSecond) / 1000.0);
}

std::int64_t ticksToNs(WindowState& win, std::uint64_t ticks) {
    return static_cast<std::int64_t>(static_cast<double>(ticks) * 1e9 / static_cast<double>(win.ticksPerSecond));
}

// ---- Presenting -----------------------------------------------------------------------

// 0xRRGGBB of every pixel value, 0 as the background colour.
void shownColours(std::uint32_t colours[16]) {
    for (int i = 0; i < 16; ++i) colours[i] = shownColour(i, drawing.backgroundColour);
}

// The picture in a window of width x height: never smaller than 640x480, the window's
// smallest size (a smaller surface shows its top-left part).
PictureFit windowFit(int width, int height, bool wholePixels) {
    return fitPicture(std::max(width, ScreenWidth), std::max(height, ScreenHeight), wholePixels);
}

// The picture's area painted into target at fit, by scaler at the fit's size.
ScreenRect paintArea(SDL_Surface* target, const CanvasScaler& scaler, const PictureFit& fit, const ScreenRect& area) {
    std::uint32_t colours[16];
    shownColours(colours);
    const SDL_PixelFormat* f = target->format;
    PixelLayout layout{f->BytesPerPixel, f->Rshift, f->Gshift, f->Bshift, f->Rloss, f->Gloss, f->Bloss,
                       f->Amask, nullptr};
    std::uint32_t mapped[16];
    if (f->palette) {
        for (int i = 0; i < 16; ++i)
            mapped[i] = SDL_MapRGB(f, static_cast<Uint8>(colours[i] >> 16), static_cast<Uint8>(colours[i] >> 8),
                                   static_cast<Uint8>(colours[i]));
        layout.indexed = mapped;
    }
    bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    ScreenRect painted = paintPicture(scaler, framebuffer.pixels, colours, fit.x, fit.y, area,
                                      {target->pixels, target->pitch, target->w, target->h, layout});
    if (locked) SDL_UnlockSurface(target);
    return painted;
}

PictureFit paintWhole(SDL_Surface* target, CanvasScaler& scaler, bool wholePixels) {
    const PictureFit at = windowFit(target->w, target->h, wholePixels);
    scaler.resize(at.width, at.height);
    std::uint32_t black = SDL_MapRGB(target->format, 0, 0, 0);
    SDL_Rect borders[] = {
        {0, 0, target->w, at.y},
        {0, at.y + at.height, target->w, target->h - at.y - at.height},
        {0, at.y, at.x, at.height},
        {at.x + at.width, at.y, target->w - at.x - at.width, at.height},
    };
    for (SDL_Rect& r : borders) {
        if (r.w > 0 && r.h > 0) SDL_FillRect(target, &r, black);
    }
    paintArea(target, scaler, at, {0, 0, ScreenWidth - 1, ScreenHeight - 1});
    return at;
}

} // namespace

PictureFit paintFramebuffer(SDL_Surface* target, bool wholePixels) {
    if (!target || target->w <= 0 || target->h <= 0) return {};
    CanvasScaler scaler;
    return paintWhole(target, scaler, wholePixels);
}

ScreenRect paintFramebufferArea(SDL_Surface* target, const ScreenRect& area, bool wholePixels) {
    if (!target || target->w <= 0 || target->h <= 0) return {0, 0, -1, -1};
    const PictureFit at = windowFit(target->w, target->h, wholePixels);
    CanvasScaler scaler;
    scaler.resize(at.width, at.height);
    return paintArea(target, scaler, at, area);
}

namespace {

// What the first present need not wait for, done after it: the smallest size the user may
// give the window, the pace of the presents (the display's refresh), the text of the keys.
void settle(WindowState& win) {
    win.settled = true;
    SDL_SetWindowMinimumSize(win.window, ScreenWidth, ScreenHeight);
    SDL_DisplayMode mode{};
    int refresh = 60;
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(win.window)), &mode) == 0 &&
        mode.refresh_rate > 0)
        refresh = mode.refresh_rate;
    win.presentInterval = win.ticksPerSecond / static_cast<std::uint64_t>(refresh);
    // SDL starts it with its video; should it not, the keys would type no characters.
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
}

void sentWhole(WindowState& win) {
    if (win.hooks.sent) win.hooks.sent(win.hooks.user_data, nullptr, -1);
}

// Only the pixels that differ from the picture shown are painted and sent, unless the
// window needs the whole picture again (expose, resize, a new surface, another background).
void present(WindowState& win) {
    std::uint64_t generation = framebuffer.generation;
    ScreenRect bound = takeChangedArea();
    if (win.hooks.presentWhole && win.hooks.presentWhole(win.hooks.user_data, win.window)) {
        sentWhole(win);
    } else if (SDL_Surface* surface = SDL_GetWindowSurface(win.window)) {
        bool whole = win.redrawRequested || surface != win.paintedSurface || surface->w != win.paintedWidth ||
                     surface->h != win.paintedHeight || drawing.backgroundColour != win.shownBackground;
        if (whole) {
            paintWhole(surface, win.scaler, win.wholePixels);
            SDL_UpdateWindowSurface(win.window);
            std::memcpy(win.shownPixels, framebuffer.pixels, sizeof win.shownPixels);
            win.paintedSurface = surface;
            win.paintedWidth = surface->w;
            win.paintedHeight = surface->h;
            win.shownBackground = drawing.backgroundColour;
            sentWhole(win);
        } else {
            ChangedRects changed = takeChangedRects(framebuffer.pixels, win.shownPixels, bound);
            SDL_Rect rects[MaxChangedRects];
            int n = 0;
            const PictureFit at = windowFit(surface->w, surface->h, win.wholePixels);
            for (int i = 0; i < changed.count; ++i) {
                ScreenRect r = paintArea(surface, win.scaler, at, changed.rects[i]);
                if (r.x1 <= r.x2 && r.y1 <= r.y2) rects[n++] = {r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1};
            }
            if (n > 0) SDL_UpdateWindowSurfaceRects(win.window, rects, n);
            if (win.hooks.sent) win.hooks.sent(win.hooks.user_data, changed.rects, changed.count);
        }
    }
    win.shownGeneration = generation;
    win.redrawRequested = false;
    win.lastPresent = now();
    if (win.hooks.presented) win.hooks.presented(win.hooks.user_data, generation);
}

bool presentPending(WindowState& win) { return win.redrawRequested || win.shownGeneration != framebuffer.generation; }

// Ticks until a pending present may happen (0: now), or NoDeadline when none is pending.
std::uint64_t ticksUntilPresent(WindowState& win) {
    if (!presentPending(win)) return NoDeadline;
    std::uint64_t t = now(), due = win.lastPresent + win.presentInterval;
    return t >= due ? 0 : due - t;
}

// The title the window keeps: the backend's, and that it is paused.
std::string lastingTitle(WindowState& win) {
    return win.owner->title() + (win.paused ? " - paused" : "");
}

// Ticks until a title shown for a while ends (0: now), or NoDeadline.
std::uint64_t ticksUntilTitle(WindowState& win) {
    if (!win.titleUntil) return NoDeadline;
    std::uint64_t t = now();
    return t >= win.titleUntil ? 0 : win.titleUntil - t;
}

// The nearer of the two.
std::uint64_t ticksUntilDue(WindowState& win) { return std::min(ticksUntilPresent(win), ticksUntilTitle(win)); }

void presentIfDue(WindowState& win) {
    if (ticksUntilPresent(win) == 0) {
        present(win);
        if (!win.settled) settle(win);
    }
    if (ticksUntilTitle(win) == 0) {
        win.titleUntil = 0;
        SDL_SetWindowTitle(win.window, lastingTitle(win).c_str());
    }
}

// ---- Events ---------------------------------------------------------------------------

// A window manager frames the window once it is shown and says how thick the frame is
// (_NET_FRAME_EXTENTS on X, which SDL reads as its events come): a window sized for the
// usable desktop is then too large by the frame. At the first frame seen, while the window
// still has the size it opened with, it steps down to the largest picture that fits with
// its frame, and stands in the middle of the usable desktop, frame included.
void fitFrame(WindowState& win) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (win.framed || win.desktop.w <= 0 || win.fullScreen ||
        SDL_GetWindowBordersSize(win.window, &top, &left, &bottom, &right) != 0 ||
        top + left + bottom + right == 0)
        return;
    win.framed = true;
    int w = 0, h = 0;
    SDL_GetWindowSize(win.window, &w, &h);
    const PictureFit opened = windowFit(win.desktop.w, win.desktop.h, win.wholePixels);
    if (w != opened.width || h != opened.height) return; // the user's size by now
    const int roomWidth = win.desktop.w - left - right, roomHeight = win.desktop.h - top - bottom;
    const PictureFit fitting = windowFit(roomWidth, roomHeight, win.wholePixels);
    if (fitting.width < w) {
        w = fitting.width;
        h = fitting.height;
        SDL_SetWindowSize(win.window, w, h);
        win.redrawRequested = true;
    }
    const int x = win.desktop.x + left + std::max(0, (roomWidth - w) / 2);
    const int y = win.desktop.y + top + std::max(0, (roomHeight - h) / 2);
    int shownX = 0, shownY = 0;
    SDL_GetWindowPosition(win.window, &shownX, &shownY);
    if (shownX != x || shownY != y) SDL_SetWindowPosition(win.window, x, y);
}

void toggleFullScreen(WindowState& win) {
    // Full screen is granted by the window manager. With none on X, SDL would take the
    // window for screen-sized all the same and paint the picture off its place, so the
    // key is ignored.
    if (!win.fullScreen && !windowManagerRuns(win.window)) return;
    win.fullScreen = !win.fullScreen;
    SDL_SetWindowFullscreen(win.window, win.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    win.redrawRequested = true;
}

void takePress(WindowState& win, const std::optional<SdlKeyPress>& press) {
    if (!press) return;
    if (isFullScreenToggle(*press)) {
        if (!press->repeat) toggleFullScreen(win);
        return;
    }
    if (WindowKey key = windowKeyOf(*press); key == WindowKey::Pause) {
        if (!press->repeat) {
            win.paused = !win.paused;
            win.titleUntil = 0;
            SDL_SetWindowTitle(win.window, lastingTitle(win).c_str());
        }
        return;
    } else if (key != WindowKey::None) {
        const SdlBackend::WindowActions& a = win.owner->windowActions();
        void (*action)(void*) = key == WindowKey::Picture ? a.takePicture : a.saveLesson;
        if (!press->repeat && action) action(a.user_data);
        return;
    }
    if (std::optional<PcKey> key = translateKey(*press)) pushKey(*key);
}

void handleEvent(WindowState& win, const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        win.stopRequested = true;
        break;
    case SDL_WINDOWEVENT:
        fitFrame(win);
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
        if (win.hooks.renderDeviceReset) win.hooks.renderDeviceReset(win.hooks.user_data, win.window);
        win.redrawRequested = true;
        break;
    default:
        takePress(win, pairKeyEvent(win.pairing, e));
        break;
    }
}

void throwIfStopped(WindowState& win) {
    if (signalStop || win.stopRequested) throw ProgramStop{};
}

void pumpEvents(WindowState& win) {
    // Asking X costs one read; SDL's own pump costs several, for each event it returns.
    if (win.onX && !x11EventsWaiting(win.window)) {
        throwIfStopped(win);
        return;
    }
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handleEvent(win, e);
    // A key's text comes with it; a key still held when the queue is empty typed none.
    takePress(win, flushKeyPairing(win.pairing));
    throwIfStopped(win);
}

// Waits until the deadline (NoDeadline: none) for the next event, then takes what came. On
// X the wait is on the connection itself (sdl_x11.cpp says why) and wakes for nothing
// else; elsewhere SDL's own timed wait, at most IdleWaitMs at a time.
void waitForEvents(WindowState& win, std::uint64_t deadline) {
    std::uint64_t t = now();
    if (deadline != NoDeadline && deadline <= t) {
        pumpEvents(win);
        return;
    }
    if (win.onX) {
        if (waitOnX11Connection(win.window, deadline == NoDeadline ? -1 : ticksToNs(win, deadline - t)))
            pumpEvents(win);
        else
            throwIfStopped(win);
        return;
    }
    if (deadline != NoDeadline && ticksToMs(win, deadline - t) < 2) {
        // SDL waits in whole milliseconds; the end of a delay must be finer.
        std::int64_t ns = ticksToNs(win, deadline - t);
        timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        nanosleep(&ts, nullptr);
    } else {
        int ms = IdleWaitMs;
        if (deadline != NoDeadline) ms = std::clamp(static_cast<int>(ticksToMs(win, deadline - t)), 1, IdleWaitMs);
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, ms)) handleEvent(win, e);
    }
    pumpEvents(win);
}

// The largest picture whose window fits the usable desktop; 640x480 where it is unknown.
PictureFit desktopFit(WindowState& win) {
    if (SDL_GetDisplayUsableBounds(0, &win.desktop) != 0) {
        win.desktop = {};
        return windowFit(ScreenWidth, ScreenHeight, true);
    }
    return windowFit(win.desktop.w, win.desktop.h, win.wholePixels);
}

// Without a runtime directory no Wayland connection can be made, and trying prints an
// error line of its own on stderr; the graphics error must be the only line there.
void skipUnusableWayland() {
    if (SDL_getenv("SDL_VIDEODRIVER") || SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("XDG_RUNTIME_DIR"))
        return;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, SDL_getenv("DISPLAY") ? "x11" : "kmsdrm");
}

bool showsAWindow(const char* driver) {
    const char* const shown[] = {"x11", "wayland", "kmsdrm", "windows", "cocoa"};
    for (const char* name : shown)
        if (driver && SDL_strcasecmp(driver, name) == 0) return true;
    return false;
}

void installSignalHandlers(WindowState& win) {
    signalStop = 0;
    startingUp = 1;
    mainThread = pthread_self();
    struct sigaction sa{};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &win.oldInt);
    sigaction(SIGTERM, &sa, &win.oldTerm);
}

void restoreSignalHandlers(WindowState& win) {
    startingUp = 0;
    sigaction(SIGINT, &win.oldInt, nullptr);
    sigaction(SIGTERM, &win.oldTerm, nullptr);
}

void closeWindow(WindowState& win) {
    if (win.hooks.closePresenter) win.hooks.closePresenter(win.hooks.user_data);
    if (win.window) SDL_DestroyWindow(win.window);
    win.window = nullptr;
    SDL_Quit();
}

} // namespace

// Not value-initialised: the shown picture is written whole before it is read.
SdlBackend::SdlBackend() : window_(new SdlWindowState) {}

SdlBackend::~SdlBackend() { stop(); }

void SdlBackend::setTitle(const std::string& title) {
    WindowState& win = *window_;
    title_ = title;
    if (win.started && win.owner == this && !win.titleUntil) SDL_SetWindowTitle(win.window, lastingTitle(win).c_str());
}

void SdlBackend::showTitleFor(const std::string& title, int ms) {
    WindowState& win = *window_;
    if (!win.started || win.owner != this) return;
    SDL_SetWindowTitle(win.window, title.c_str());
    win.titleUntil = std::max<std::uint64_t>(1, now() + msToTicks(win, ms));
}

bool windowPicture(std::vector<std::uint8_t>& rgb, int& width, int& height) {
    auto* backend = dynamic_cast<SdlBackend*>(currentBackend());
    if (!backend || !backend->window_->started || !backend->window_->window) return false;
    WindowState& win = *backend->window_;
    int w = 0, h = 0;
    if (SDL_Surface* surface = SDL_GetWindowSurface(win.window)) {
        w = surface->w;
        h = surface->h;
    } else {
        SDL_GetWindowSize(win.window, &w, &h);
    }
    const PictureFit fit = windowFit(w, h, win.wholePixels);
    width = fit.width;
    height = fit.height;
    rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    std::uint32_t colours[16];
    shownColours(colours);
    CanvasScaler scaler;
    scaler.resize(width, height);
    paintPicture(scaler, framebuffer.pixels, colours, 0, 0, {0, 0, ScreenWidth - 1, ScreenHeight - 1},
                 {rgb.data(), width * 3, width, height, RgbBytes});
    return true;
}

bool showMessageBox(const std::string& title, const std::vector<std::string>& lines, bool error) {
    auto* backend = dynamic_cast<SdlBackend*>(currentBackend());
    SDL_Window* over = backend && backend->window_->started ? backend->window_->window : nullptr;
    // The box is as large as its text, which must fit the screen: SDL's video knows its
    // size. Started for that alone, it leaves the stop signals at their defaults.
    bool ownVideo = false;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        prepareX11Start();
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        skipUnusableWayland();
        ownVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    const int display = over ? std::max(0, SDL_GetWindowDisplayIndex(over)) : 0;
    SDL_Rect usable{0, 0, 1024, 768};
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = {0, 0, 1024, 768};
    const std::string text = messageBoxText(lines, usable.w, usable.h);
    if (ownVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return showBoxEndedWithProgram(error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING, title.c_str(), text.c_str(),
                                   over);
}

int SdlBackend::start() {
    if (window_->started) return 0;
    WindowState& win = *window_;
    static_cast<SdlWindowSession&>(win) = SdlWindowSession{};
    win.owner = this;
    win.hooks = hooks_;
    win.wholePixels = wholePixels_;
    installSignalHandlers(win); // a stop signal ends the start-up at once
    prepareX11Start();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");

    skipUnusableWayland();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        releaseStopSignals();
        restoreSignalHandlers(win);
        return -2;
    }
    // SDL falls back to an invisible driver (offscreen, dummy, evdev) when there is no
    // display, or takes one by name: only these show a window.
    if (!showsAWindow(SDL_GetCurrentVideoDriver())) {
        SDL_Quit();
        releaseStopSignals();
        restoreSignalHandlers(win);
        return -2;
    }

    // Where SDL has no surface of the screen's own format (an X screen of depth 30), it
    // gives one of a format it knows, backed by a texture of its renderer, and converts.
    // That renderer needs an OpenGL window: asked for at once, SDL need not make the window
    // again once it is shown.
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.format == SDL_PIXELFORMAT_UNKNOWN) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
        flags |= SDL_WINDOW_OPENGL;
    }
    PictureFit size = desktopFit(win);
    win.window = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                  size.height, flags);
    if (!win.window) {
        closeWindow(win);
        releaseStopSignals();
        restoreSignalHandlers(win);
        return -2;
    }
    win.onX = onX11(win.window);
    if (SDL_GetWindowPixelFormat(win.window) == SDL_PIXELFORMAT_UNKNOWN)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    if (!SDL_GetWindowSurface(win.window) || (hooks_.openPresenter && !hooks_.openPresenter(hooks_.user_data, win.window))) {
        closeWindow(win);
        releaseStopSignals();
        restoreSignalHandlers(win);
        return -2;
    }

    win.oldTimerSlack = setTimerSlack(TimerSlackNs);
    win.ticksPerSecond = SDL_GetPerformanceFrequency();
    win.shownGeneration = framebuffer.generation - 1; // the first present is due at once
    // From here on only the waits let a stop signal in (SDL's own waits cannot: only on X).
    if (win.onX) holdStopSignals();
    startingUp = 0;
    win.started = true;
    return 0;
}

void SdlBackend::stop() {
    WindowState& win = *window_;
    if (!win.started) return;
    restoreTimerSlack(win.oldTimerSlack);
    closeWindow(win);
    releaseStopSignals(); // one held back now meets our handler, not the default
    restoreSignalHandlers(win);
    win.started = false;
}

void SdlBackend::serviceWindow() {
    WindowState& win = *window_;
    if (!win.started) return;
    // A poll that does not wait still ends the program at a signal held back since.
    if (win.onX) letStopSignalsIn();
    pumpEvents(win);
    presentIfDue(win);
}

void SdlBackend::beforePoll(bool idle) {
    WindowState& win = *window_;
    if (!win.started) return;
    serviceWindow();
    bool paced = win.delayedSinceLastPoll;
    win.delayedSinceLastPoll = false;
    if (!keyQueueEmpty()) return;
    if (idle) {
        // Nothing to do but wait for the user; a present or a title still due bounds the wait.
        std::uint64_t untilDue = ticksUntilDue(win);
        waitForEvents(win, untilDue == NoDeadline ? NoDeadline : now() + untilDue);
        presentIfDue(win);
    } else if (!paced) {
        waitForEvents(win, now() + msToTicks(win, 1)); // a short yield keeps a loop of polls off the processor
    }
}

void SdlBackend::delay(std::uint16_t, double ms) {
    WindowState& win = *window_;
    if (!win.started) return;
    std::uint64_t end = now() + msToTicks(win, ms);
    win.delayedSinceLastPoll = true;
    // Events are taken until the end and frames presented until shortly before it, so no
    // present can make the delay late. The wait ends at the deadline itself: measured here,
    // a wake-up comes 0.05 to 0.1 ms after it, well under what anyone sees, so no spin.
    pumpEvents(win);
    for (;;) {
        std::uint64_t t = now();
        if (win.paused) {
            // The Run held between two steps: nothing is due but the window's own work.
            while (win.paused) {
                presentIfDue(win);
                const std::uint64_t untilDue = ticksUntilDue(win);
                waitForEvents(win, untilDue == NoDeadline ? NoDeadline : now() + untilDue);
            }
            end += now() - t;
            continue;
        }
        if (t >= end) break;
        if (ticksToMs(win, end - t) > PresentMarginMs) {
            presentIfDue(win);
            t = now();
            if (t >= end) break;
        }
        std::uint64_t until = end;
        std::uint64_t untilPresent = ticksUntilDue(win);
        if (untilPresent != NoDeadline && ticksToMs(win, end - t) > PresentMarginMs)
            until = std::min(until, t + untilPresent + msToTicks(win, 0.5));
        waitForEvents(win, until); // takes what came, and only then
    }
    throwIfStopped(win);
}

void SdlBackend::consoleLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace tempora
