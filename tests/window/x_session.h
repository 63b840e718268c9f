// The real program in a real X window, for the tests in this folder.
//
//   startXServer/stopXServer   an Xvfb of the test's own, on a display it picks itself
//   startProgram/waitForExit   `tempora` on that display, signals at their defaults
//   findProgramWindow          its window, titled "TEMPORA"
//   typeKeys                   keys through XTest, named as in a key script
//   grabWindow, waitForPicture the window read back and compared with headless pictures
//   headlessPictures           what `tempora-script` shows for the same keys
//   cover/resize/minimise/close  what a desktop and its window manager do to a window
//   startOpenbox, addPanel     a real window manager from Debian, and a panel beside it
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

using Display = struct _XDisplay;
using XWindow = unsigned long;

namespace tempora {

// 0xRRGGBB per pixel, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
};

bool readPng(const std::string& path, Picture& picture, std::string& error);
bool writePng(const std::string& path, const Picture& picture);

struct XServer {
    pid_t pid = -1;
    int displayNumber = -1;
    std::string name;     // ":N"
    Display* x = nullptr; // the tests' own connection; kept open so the server never resets
    int width = 0;
    int height = 0;
    int depth = 24;
    int channelBits[3] = {8, 8, 8}; // of red, green and blue in the screen's visual
    std::string logPath;

    // The tests' own window manager, when started: it maps, configures and puts into and
    // out of full screen what the program asks for.
    bool managing = false;
    XWindow fullScreenWindow = 0;
    int savedX = 0, savedY = 0, savedWidth = 0, savedHeight = 0;

    pid_t openboxPid = -1; // openbox, when it runs on the server
    int panelHeight = 0;   // of the panel along the top, 0: none
};

// Starts Xvfb with one screen of width x height and depth bits (24, or 30 and 16), no
// backing store (a window whose picture is lost must be painted again by its owner).
// Returns an error text, empty on success.
std::string startXServer(XServer& server, int width, int height, const std::string& workDir, int depth = 24);
void stopXServer(XServer& server);

// Becomes the server's window manager, as small as the program needs: map and configure
// requests are granted, _NET_WM_STATE_FULLSCREEN covers the screen and is undone. Its
// events are served whenever the tests wait (typeKeys, waitForPicture, pauseMs, ...).
std::string startWindowManager(XServer& server);
void serveWindowManager(XServer& server);

// Starts openbox (scripts/install-deps.sh installs it) as the server's window manager, with
// its own settings and title bars, and waits until it manages the screen. Returns an error
// text, empty on success. stopXServer ends it.
std::string startOpenbox(XServer& server, const std::string& workDir);

// A panel along the top of the screen, as a desktop has one: a dock window of that height
// that the window manager leaves out of the work area. Added before startOpenbox, which
// then waits until the work area leaves it out.
std::string addPanel(XServer& server, int height);

// Waits ms, serving the window manager meanwhile.
void pauseMs(XServer& server, int ms);

// setxkbmap on the server, e.g. "fr". Returns an error text, empty on success.
std::string setKeyboardLayout(XServer& server, const std::string& layout);

struct ProgramProcess {
    pid_t pid = -1;
    std::string stdoutPath;
    std::string stderrPath;
};

struct ProgramEnvironment {
    std::string display;        // empty: DISPLAY unset
    bool keepRuntimeDir = true; // false: XDG_RUNTIME_DIR unset
    std::string runtimeDir;     // non-empty: XDG_RUNTIME_DIR set to this
    std::vector<std::string> arguments; // after the program's name
    std::string videoDriver;    // non-empty: SDL_VIDEODRIVER set to this
    bool sessionBus = true;     // false: DBUS_SESSION_BUS_ADDRESS unset
    std::vector<std::string> variables; // NAME=VALUE, set after the others
    // Non-empty: the program runs under strace -f, which writes every process it starts
    // (fork, clone, execve) to this file.
    std::string processTrace;
    std::string binary;          // non-empty: this copy of tempora instead of the build's
    bool messageBoxSpy = true;   // false: SDL's own message box, on the display
};

// Starts `tempora` as a user's shell would: SIGINT and SIGTERM at their defaults, no
// signal blocked. WAYLAND_DISPLAY is removed so the window opens on the test's server.
// SDL's message box is replaced by a spy that writes what it was handed to
// WORKDIR/message-box.txt (message_box_spy.cpp), as no one would click it away.
std::string startProgram(ProgramProcess& program, const ProgramEnvironment& environment,
                         const std::string& workDir);
// LD_LIBRARY_PATH with the spy's folder first: LD_PRELOAD names the spy alone
// (TEMPORA_MESSAGE_BOX_SPY), as it splits a path at its spaces.
std::string spyLibraryPath();

// Waits up to timeoutMs for the program to end. Returns its exit status, or -1 when it is
// still running; -2 - signal when a signal ended it. elapsedMs receives the time waited.
int waitForExit(ProgramProcess& program, int timeoutMs, double* elapsedMs = nullptr);
bool isRunning(ProgramProcess& program);
// SIGSTOP and SIGCONT: the program neither paints nor reads events in between.
void pauseProgram(ProgramProcess& program);
void resumeProgram(ProgramProcess& program);
void killProgram(ProgramProcess& program);
std::string readFile(const std::string& path);

// The program's top-level window once it is mapped ("TEMPORA", "TEMPORA - ..."), inside
// a window manager's frame or not; 0 after timeoutMs. With a message box, SDL's box, titled
// "TEMPORA" too but of no class.
XWindow findProgramWindow(XServer& server, int timeoutMs, bool messageBox = false);
void focusWindow(XServer& server, XWindow window);
XWindow rootWindow(XServer& server);
std::string windowTitle(XServer& server, XWindow window);

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
};
WindowGeometry windowGeometry(XServer& server, XWindow window);

// The window with its window manager's frame (the window itself without one), in screen
// coordinates.
WindowGeometry frameGeometry(XServer& server, XWindow window);

// The frame's thickness on each side as the window manager gives it (_NET_FRAME_EXTENTS),
// all 0 without; and the work area it gives (_NET_WORKAREA), the whole screen without.
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};
FrameExtents frameExtents(XServer& server, XWindow window);
WindowGeometry workArea(XServer& server);

// One word per key, as in a key script (F2, Enter, Esc, Down, Space, 3, c, C, Ctrl+C,
// Alt+X), plus what a script cannot type: any X key name (KP_3, Pause, Num_Lock,
// Return), "Keycode:N" for a key position, and modifier prefixes Shift+, Ctrl+, Alt+.
// Keys are pressed and released one after the other, a few milliseconds apart so that
// the window sees separate presses rather than a key repeat. Returns an error text.
std::string typeKeys(XServer& server, const std::vector<std::string>& words);

// Sets NumLock on or off and returns the state the keyboard's indicator shows afterwards.
bool setNumLock(XServer& server, bool on);
bool numLockIndicator(XServer& server);

// The window's picture as the screen shows it, each channel widened to 8 bits; an empty
// picture when it cannot be read (not mapped, or not wholly on the screen).
Picture grabWindow(XServer& server, XWindow window);

// Compares a window's picture with a 640x480 picture: as large as fits (or the largest
// whole scale), centred, black around it, scaled as the page's canvas is, within tolerance
// a channel (support/scaled_picture.h). Empty when it does; else a readable report.
std::string pictureDifference(const Picture& expected, const Picture& window, bool wholePixels = false,
                              int tolerance = 0);

// The picture as a screen with these channel widths shows it, read back as grabWindow
// reads it; the picture itself where the channels have 8 bits or more.
Picture atScreenPrecision(const Picture& picture, const int channelBits[3]);

// Grabs the window until it shows one of the expected pictures (at the screen's precision). Empty on success; after
// timeoutMs the difference from the nearest one, and the last grab saved as failurePng.
std::string waitForPicture(XServer& server, XWindow window, const std::vector<Picture>& expected,
                           int timeoutMs, const std::string& failurePng, bool wholePixels = false);

// Runs `tempora-script` on the script and returns the picture of every `shot NAME.png`
// in order. error receives why not, when it fails.
std::vector<Picture> headlessPictures(const std::string& script, const std::string& workDir,
                                      std::string& error,
                                      const std::vector<std::string>& options = {});

// The distinct pictures the headless program shows over periodMs after the keys, one
// shot every 10 ms: what a blinking cursor alternates between.
std::vector<Picture> headlessPhases(const std::string& keys, int periodMs, const std::string& workDir,
                                    std::string& error);

// What a window manager does: WM_DELETE_WINDOW when the user closes the window, an unmap
// when it minimises it and a map when it restores it, a move and resize.
void sendCloseRequest(XServer& server, XWindow window);
void minimiseWindow(XServer& server, XWindow window);
void restoreWindow(XServer& server, XWindow window);
void moveResizeWindow(XServer& server, XWindow window, int x, int y, int width, int height);

// A plain window of the tests' own, mapped over the given screen rectangle in a colour
// the program never shows; destroyed by uncoverWindow.
XWindow coverArea(XServer& server, int x, int y, int width, int height);
void uncoverArea(XServer& server, XWindow cover);

// A fresh directory under the temporary directory, removed by removeWorkDir.
std::string makeWorkDir();
void removeWorkDir(const std::string& dir);

// Sleeps the calling thread.
void sleepMs(int ms);

} // namespace tempora
