// Does: a resizable window as large as fits, the picture as large as fits it, crisp
// (or whole scales only), black borders; full screen on F11 and Alt+Enter, a picture on
// F12, a lesson saved on Ctrl+S (keys the program never sees); a title that names the
// lesson and says what was saved; a message box; stop on window close, SIGINT and
// SIGTERM; changed-rectangle present, at most once a refresh, whole again on expose,
// resize and render reset; idle waits on the X connection with no wake-up; real-time
// delays to an absolute deadline; present hooks for the measurements.
//
// The SDL2 window backend: shows the framebuffer in a window titled "TEMPORA", collects
// its keys in PC codes and keeps real time.
//
// The window opens as large as the desktop fits and shows the picture as large as the
// window fits, crisp, by the scaler the page uses (canvas_scaler.h), black borders around
// it; or, with whole pixels only, at the largest whole scale. F11 and Alt+Enter switch full screen; F12 (and Print
// Screen) and Ctrl+S are the window's actions. Closing the window, SIGINT or SIGTERM end
// the program through ProgramStop from the next poll or delay; during start-up a signal
// ends it at once, with the same exit status 0. On X an idle program sleeps in one wait
// until an event or a signal comes, and a present sends only the pixels that changed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/picture/picture_fit.h"

struct SDL_Surface;
struct SDL_Window;

namespace tempora {

// Ways to present other than the window surface, for the comparisons in bench/, which
// gives them; the program presents with none. Each may be null. Called after the window is
// made (false: it cannot be shown that way, the graphics error; null: true), for every
// present (true: presented, the surface path is skipped; null: false), when SDL lost the
// render device, and before the window closes.
struct SdlPresentHooks {
    void* user_data = nullptr;
    bool (*openPresenter)(void* user_data, SDL_Window* window) = nullptr;
    bool (*presentWhole)(void* user_data, SDL_Window* window) = nullptr;
    void (*renderDeviceReset)(void* user_data, SDL_Window* window) = nullptr;
    void (*closePresenter)(void* user_data) = nullptr;
    // Called by every present with what it sent: the framebuffer rectangles (inclusive),
    // or count -1 for the whole picture.
    void (*sent)(void* user_data, const ScreenRect* rects, int count) = nullptr;
    // Called after every present with the framebuffer generation it showed.
    void (*presented)(void* user_data, std::uint64_t generation) = nullptr;
};

struct SdlWindowState;

class SdlBackend : public Backend {
public:
    SdlBackend();
    ~SdlBackend() override;

    int start() override;
    void stop() override;
    void beforePoll(bool idle) override;
    void delay(std::uint16_t programMs, double ms) override;
    void consoleLine(std::string_view line) override;

    // Only whole scales, every pixel a block (the window's size at start too).
    void setWholePixels(bool whole) { wholePixels_ = whole; }
    bool wholePixels() const { return wholePixels_; }

    // The keys of the window's own beside full screen, which never reach the program.
    // Called from a poll or a delay of the program, between its steps; null: the key
    // does nothing.
    struct WindowActions {
        void* user_data = nullptr;
        void (*takePicture)(void* user_data) = nullptr; // F12, Print Screen
        void (*saveLesson)(void* user_data) = nullptr;  // Ctrl+S
    };
    void setWindowActions(const WindowActions& actions) { actions_ = actions; }

    // The window's title from now on ("TEMPORA - 2-base-process"); before start, the one
    // it opens with.
    void setTitle(const std::string& title);
    // A title shown for ms, then the lasting one again.
    void showTitleFor(const std::string& title, int ms);

    // What every poll does before it may wait: lets a stop signal in, takes the window's
    // events and presents when a present is due.
    void serviceWindow();

    // Hands the presents to hooks (bench/'s measurements); null puts the window's own back.
    void setPresentHooks(const SdlPresentHooks& hooks) { hooks_ = hooks; }

    // Set by start.
    const WindowActions& windowActions() const { return actions_; }
    const std::string& title() const { return title_; }

private:
    friend bool windowPicture(std::vector<std::uint8_t>& rgb, int& width, int& height);
    friend bool showMessageBox(const std::string& title, const std::vector<std::string>& lines, bool error);

    std::unique_ptr<SdlWindowState> window_; // what the window holds; made once, each start afresh
    bool wholePixels_ = false;
    WindowActions actions_;
    std::string title_ = "TEMPORA";
    SdlPresentHooks hooks_;
};

// The picture as the window of the program running (the current backend) shows it now, at
// its scale, without the borders: rows of R, G, B bytes. False when no window is open.
bool windowPicture(std::vector<std::uint8_t>& rgb, int& width, int& height);

// A message box of the desktop over everything (SDL_ShowSimpleMessageBox) with the lines,
// shown until the user closes it; works with or without a window. As many lines as fit
// the screen, wrapped to its width, then "and N more" (sdl_message_box.h); the box ends
// with the program. False when none can be shown.
bool showMessageBox(const std::string& title, const std::vector<std::string>& lines, bool error);

// Paints the framebuffer into target as large as fits (fitPicture, never below 640x480),
// centred, the rest black; pixel value 0 shows the background colour. Returns where the picture stands.
// Used by the software path for every whole present.
PictureFit paintFramebuffer(SDL_Surface* target, bool wholePixels = false);

// Paints only the given framebuffer area (screen coordinates, inclusive) into target, placed
// as paintFramebuffer places the picture, with the blends at its edges. Returns the target
// rectangle painted (inclusive; empty when x1 > x2). Used by the software path when only
// part of the picture changed.
ScreenRect paintFramebufferArea(SDL_Surface* target, const ScreenRect& area, bool wholePixels = false);

} // namespace tempora
