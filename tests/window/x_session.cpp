/*
 * Runs a private X server for the window tests, starts programs on it, sends them keys and
 * compares what the screen shows with pictures from the headless program. A test usually goes
 * through startXServer, perhaps startWindowManager or startOpenbox, then startProgram,
 * findProgramWindow, typeKeys and waitForPicture, and ends with killProgram and stopXServer.
 * XServer carries the connection, the child process ids and the window manager's state between
 * these calls; ProgramProcess carries the program's pid, which becomes -1 once the process is
 * reaped. X errors go to one shared variable, so a caller clears it before a request and reads it
 * after a round trip to the server. Waits that may depend on window management go through pauseMs,
 * because the built-in window manager runs in this same thread.
 */
#include "x_session.h"

#include "support/png_reader.h"
#include "support/scaled_picture.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program; currentEnvironment copies from it.
extern char** environ;

namespace tempora {

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock keeps time limits right even when the system's wall clock is set during a test.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Xlib's default handler ends the process on any error; a window that is not mapped at
// the moment of a grab is an ordinary case here.
int lastXError = 0;
// Keeps the latest code alone. Xlib buffers requests, so an error arrives here only while a reply
// or an XSync is being processed; reading lastXError before such a round trip would miss it.
int recordXError(Display*, XErrorEvent* e) {
    lastXError = e->error_code;
    return 0;
}

// The pointers lead into the strings of args, so args must stay alive and unchanged until the
// exec. The closing null pointer ends the list, as the exec calls require.
std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// In the child after fork: what a login shell gives a program it starts. The child also
// goes when the tests go, so a test killed by its timeout leaves no server behind.
void resetSignalsForExec() {
    // The setting survives an ordinary execve and so holds for the started program too. The kernel
    // ties it to the thread that forked: if a short-lived thread did so, the child would die with
    // that thread.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // An ignored signal stays ignored across exec, as does a blocked one. Without these resets a
    // child could inherit an ignored SIGTERM, and stopXServer would have to wait for its SIGKILL.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// When the file cannot be opened, the descriptor stays as it was inherited and the child runs on
// with it.
void redirect(int fd, const std::string& path) {
    int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
        dup2(out, fd);
        close(out);
    }
}

// Runs a command to its end; returns its exit status, or -1.
int runCommand(std::vector<std::string> args, const std::vector<std::string>& environment,
               const std::string& outputPath) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        resetSignalsForExec();
        redirect(1, outputPath);
        redirect(2, outputPath);
        // Copied because argvOf needs strings it can hand out as writable pointers.
        std::vector<std::string> env = environment;
        std::vector<char*> envp = argvOf(env);
        std::vector<char*> argv = argvOf(args);
        // The command is looked up in the PATH of this process, not in the one inside envp.
        execvpe(argv[0], argv.data(), envp.data());
        // Reached only when the exec failed. _exit skips the exit handlers and stdio buffers the
        // child copied from the tests; 127 is the status a shell gives for a command it cannot
        // find.
        _exit(127);
    }
    int status = 0;
    // A signal handled during the wait interrupts waitpid without the child having ended, so the
    // wait starts again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A command killed by a signal gives -1, the same as a failed fork.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> currentEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    return env;
}

// Replaces the variable, or removes it when value is null. The prefix holds the equals sign and
// must match at position 0, so "DISPLAY" matches "DISPLAY=:1" but not "WAYLAND_DISPLAY=...".
void setVariable(std::vector<std::string>& env, const std::string& name, const std::string* value) {
    std::string prefix = name + "=";
    auto it = std::find_if(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    if (it != env.end()) env.erase(it);
    if (value) env.push_back(prefix + *value);
}

// An unset variable and one set to nothing both come back empty; startProgram treats the two alike
// when it extends option lists.
std::string getVariable(const std::vector<std::string>& env, const std::string& name) {
    std::string prefix = name + "=";
    for (const std::string& e : env)
        if (e.rfind(prefix, 0) == 0) return e.substr(prefix.size());
    return {};
}

} // namespace

std::string spyLibraryPath() {
    const char* others = std::getenv("LD_LIBRARY_PATH");
    std::string path = TEMPORA_MESSAGE_BOX_SPY_DIR;
    // The spy's directory goes first. An empty old value is left out because the loader would take
    // the empty entry after a trailing colon for the current directory.
    if (others && *others) path += std::string(":") + others;
    return path;
}

// ---- Pictures -------------------------------------------------------------------------

bool readPng(const std::string& path, Picture& picture, std::string& error) {
    test::PngPicture read;
    // On failure picture keeps what it held; its fields are set only after a complete read.
    if (!test::readPngFile(path, read, error)) return false;
    picture.width = read.width;
    picture.height = read.height;
    picture.rgb = std::move(read.rgb);
    return true;
}

bool writePng(const std::string& path, const Picture& picture) {
    // A window that could not be read has size zero, so no file is written for it.
    if (picture.width <= 0 || picture.height <= 0) return false;
    std::vector<std::uint8_t> bytes(picture.rgb.size() * 3);
    for (std::size_t i = 0; i < picture.rgb.size(); ++i) {
        // A pixel is 0xRRGGBB, and each cast keeps the low 8 bits: 0x336699 becomes the bytes
        // 0x33, 0x66, 0x99.
        bytes[3 * i] = static_cast<std::uint8_t>(picture.rgb[i] >> 16);
        bytes[3 * i + 1] = static_cast<std::uint8_t>(picture.rgb[i] >> 8);
        bytes[3 * i + 2] = static_cast<std::uint8_t>(picture.rgb[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 lets libpng work it out from the width and format; the null pointer is the
    // colour map, which plain RGB does not have.
    return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

namespace {

// Number of window pixels that differ; the report names where and how.
long countDifferences(const Picture& expected, const Picture& window, std::string* report, bool wholePixels,
                      int tolerance) {
    if (window.width <= 0 || window.height <= 0) {
        if (report) *report = "the window could not be read (not mapped?)";
        // The largest value keeps an unreadable window from counting as a match, and
        // waitForPicture's search for the nearest picture cannot prefer it.
        return LONG_MAX;
    }
    test::ScaledComparison c =
        test::compareScaled(expected.rgb.data(), window.rgb.data(), window.width, window.height, wholePixels, tolerance);
    if (report) *report = c.report;
    return c.differences;
}

} // namespace

std::string pictureDifference(const Picture& expected, const Picture& window, bool wholePixels, int tolerance) {
    // compareScaled receives the expected pixels as a bare pointer without a size, so the size has
    // to be checked before the call.
    if (expected.width != 640 || expected.height != 480) return "the expected picture is not 640x480";
    std::string report;
    // An empty string means the pictures agree within the tolerance; callers test for that rather
    // than for a count.
    return countDifferences(expected, window, &report, wholePixels, tolerance) == 0 ? std::string() : report;
}

// ---- The X server ---------------------------------------------------------------------

std::string startXServer(XServer& server, int width, int height, const std::string& workDir, int depth) {
    int fds[2];
    // Xvfb reports its display number through this pipe. Descriptors from pipe() stay open across
    // exec, so the child can name the write end on its command line.
    if (pipe(fds) != 0) return "pipe failed";
    server.logPath = workDir + "/xvfb.log";
    pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        close(fds[0]);
        redirect(1, server.logPath);
        redirect(2, server.logPath);
        // With -displayfd the server picks a free display number itself, so tests can run side by
        // side. Without backing store and the Composite extension it keeps no copy of hidden
        // window contents, so a program must repaint what was covered; the window event tests
        // depend on that. With -noreset it does not reset when its last client leaves.
        std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                                         "-noreset", "-bs", "-extension", "Composite", "-screen", "0",
                                         std::to_string(width) + "x" + std::to_string(height) + "x" +
                                             std::to_string(depth)};
        std::vector<char*> argv = argvOf(args);
        resetSignalsForExec();
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The parent must drop its copy of the write end. Otherwise read would not see the end of the
    // pipe when Xvfb dies, because a writer would still be open.
    close(fds[1]);
    server.pid = pid;
    server.width = width;
    server.height = height;
    server.depth = depth;

    // Xvfb writes the display number it took once it accepts connections.
    std::string number;
    auto start = Clock::now();
    while (msSince(start) < 15000) {
        pollfd p{fds[0], POLLIN, 0};
        // The short poll lets the loop check about ten times a second whether the server has
        // already ended.
        int ready = poll(&p, 1, 100);
        if (ready > 0) {
            char buffer[32];
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            number.append(buffer, static_cast<std::size_t>(n));
            // The number may arrive in pieces; the newline shows that it is complete.
            if (number.find('\n') != std::string::npos) break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // The process is reaped, so its pid may be given to another one; clearing it keeps
            // stopXServer from signalling a stranger.
            server.pid = -1;
            close(fds[0]);
            return "Xvfb ended at start (is it installed? scripts/install-deps.sh installs it): " +
                   readFile(server.logPath);
        }
    }
    close(fds[0]);
    // From here on a failure leaves server.pid set, so stopXServer can still end and reap the
    // server.
    if (number.empty() || number.find('\n') == std::string::npos) return "Xvfb gave no display number";
    // atoi stops at the newline: "99" and a newline give 99 and the display name ":99".
    server.displayNumber = std::atoi(number.c_str());
    server.name = ":" + std::to_string(server.displayNumber);

    XSetErrorHandler(recordXError);
    // Up to 100 tries with 50 ms between them, about five seconds in all.
    for (int attempt = 0; attempt < 100 && !server.x; ++attempt) {
        server.x = XOpenDisplay(server.name.c_str());
        if (!server.x) sleepMs(50);
    }
    if (!server.x) return "cannot connect to " + server.name;
    int major = 0, minor = 0, event = 0, error = 0;
    // press sends its keys through XTEST, so a server without it is refused here and not at the
    // first key.
    if (!XTestQueryExtension(server.x, &event, &error, &major, &minor)) return "the server has no XTEST";
    Visual* v = DefaultVisual(server.x, DefaultScreen(server.x));
    const unsigned long masks[3] = {v->red_mask, v->green_mask, v->blue_mask};
    // The set bits of a mask are the channel's width: at depth 16, masks 0xF800, 0x07E0 and 0x001F
    // give 5, 6 and 5. waitForPicture uses these widths to bring the expected pictures to the
    // screen's precision.
    for (int c = 0; c < 3; ++c) server.channelBits[c] = __builtin_popcountl(masks[c]);
    if (DefaultDepth(server.x, DefaultScreen(server.x)) != depth)
        return "the server's screen is not of depth " + std::to_string(depth);
    return {};
}

void stopXServer(XServer& server) {
    // Openbox goes first, while its server still runs, then this connection, then the server
    // itself. Each handle is cleared once dealt with, so a second call finds nothing left to stop.
    if (server.openboxPid > 0) {
        kill(server.openboxPid, SIGTERM);
        int status = 0;
        waitpid(server.openboxPid, &status, 0);
        server.openboxPid = -1;
    }
    if (server.x) XCloseDisplay(server.x);
    server.x = nullptr;
    if (server.pid > 0) {
        kill(server.pid, SIGTERM);
        auto start = Clock::now();
        int status = 0;
        // waitpid gives 0 while the server still runs. After 3 seconds of that SIGKILL follows, so
        // a hung server cannot hold up the tests.
        while (waitpid(server.pid, &status, WNOHANG) == 0) {
            if (msSince(start) > 3000) {
                kill(server.pid, SIGKILL);
                waitpid(server.pid, &status, 0);
                break;
            }
            sleepMs(10);
        }
    }
    server.pid = -1;
}

std::string startWindowManager(XServer& server) {
    Window root = DefaultRootWindow(server.x);
    lastXError = 0;
    // Selecting SubstructureRedirect on the root is what makes a client the window manager, and
    // the server grants it to one client at a time. From then on other clients' requests to map or
    // resize top-level windows arrive as events, and they take effect only when serveWindowManager
    // carries them out.
    XSelectInput(server.x, root, SubstructureRedirectMask | SubstructureNotifyMask);
    // The refusal, if there is one, arrives with this round trip; without it the check below would
    // run too early.
    XSync(server.x, False);
    if (lastXError) return "another window manager runs";
    // What an EWMH window manager announces, so that clients ask it for full screen.
    Window check = XCreateSimpleWindow(server.x, root, -1, -1, 1, 1, 0, 0, 0);
    Atom supportingCheck = XInternAtom(server.x, "_NET_SUPPORTING_WM_CHECK", False);
    Atom utf8 = XInternAtom(server.x, "UTF8_STRING", False);
    const char name[] = "tests";
    // The root names the check window and the check window names itself. EWMH clients compare the
    // two to tell a running window manager from a property left behind by a dead one.
    XChangeProperty(server.x, root, supportingCheck, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&check), 1);
    XChangeProperty(server.x, check, supportingCheck, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&check), 1);
    // The length leaves out the terminating null, since X text properties are counted and not
    // terminated.
    XChangeProperty(server.x, check, XInternAtom(server.x, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name), sizeof name - 1);
    // A client looks for the full-screen state in this list before it asks for it by message.
    Atom supported[] = {XInternAtom(server.x, "_NET_WM_STATE", False),
                        XInternAtom(server.x, "_NET_WM_STATE_FULLSCREEN", False)};
    XChangeProperty(server.x, root, XInternAtom(server.x, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(supported), 2);
    XSync(server.x, False);
    // Until this is set serveWindowManager returns at once, so pauseMs is a plain sleep without
    // this window manager.
    server.managing = true;
    return {};
}

namespace {

// The first values of a property of CARDINALs; empty when it is not set.
std::vector<long> cardinals(XServer& server, Window window, const char* name, long count) {
    std::vector<long> values;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    lastXError = 0;
    // The length is counted in 32-bit units, so at most count values come back. A property that is
    // not set is still a Success, but with format 0, which the check on format turns into an empty
    // result.
    if (XGetWindowProperty(server.x, window, XInternAtom(server.x, name, False), 0, count, False, XA_CARDINAL, &type,
                           &format, &items, &after, &data) == Success &&
        lastXError == 0 && data && format == 32) {
        // Xlib hands out 32-bit properties as an array of C long, even where a long has 64 bits;
        // reading them as 32-bit integers would take halves of values.
        const long* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + items);
    }
    if (data) XFree(data);
    return values;
}

// Openbox counts as ready when a check window is announced and the work area begins right below
// the panel. With a panel 30 pixels high area[1] must be 30, which shows that openbox has taken
// the panel's reserved strip into account.
bool openboxManages(XServer& server) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    Window root = DefaultRootWindow(server.x);
    bool found = XGetWindowProperty(server.x, root, XInternAtom(server.x, "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                                    False, XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
                 items == 1;
    if (data) XFree(data);
    std::vector<long> area = cardinals(server, root, "_NET_WORKAREA", 4);
    return found && area.size() == 4 && area[1] == server.panelHeight;
}

} // namespace

std::string startOpenbox(XServer& server, const std::string& workDir) {
    const std::string log = workDir + "/openbox.log";
    const std::string home = workDir + "/openbox-home";
    // Made before the fork, since the child points HOME at it.
    std::filesystem::create_directories(home);
    pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        resetSignalsForExec();
        redirect(1, log);
        redirect(2, log);
        // Its own settings (Debian's) and nothing written into the user's home.
        setenv("DISPLAY", server.name.c_str(), 1);
        // These calls change the child's copy of the environment alone; the tests keep their own.
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        // Together with --sm-disable this keeps openbox away from the session manager of the
        // desktop the tests may run on.
        unsetenv("SESSION_MANAGER");
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    server.openboxPid = pid;
    auto start = Clock::now();
    while (msSince(start) < 15000) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // Already reaped by the waitpid above, so stopXServer must not wait for it again.
            server.openboxPid = -1;
            return "openbox ended at start (is it installed? scripts/install-deps.sh installs it): " + readFile(log);
        }
        if (openboxManages(server)) return {};
        sleepMs(20);
    }
    // On a timeout openboxPid stays set, and stopXServer ends the process.
    return "openbox does not manage the screen: " + readFile(log);
}

// Makes a dock window along the top edge. Its type and reserved strip are set before it is mapped,
// because a window manager reads them when it takes the window on.
std::string addPanel(XServer& server, int height) {
    Window root = DefaultRootWindow(server.x);
    Window panel = XCreateSimpleWindow(server.x, root, 0, 0, static_cast<unsigned>(server.width),
                                       static_cast<unsigned>(height), 0, 0, 0x808080);
    Atom dock = XInternAtom(server.x, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(server.x, panel, XInternAtom(server.x, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
    // The order is left, right, top, bottom, then a start and an end for each side. Index 2
    // reserves height pixels at the top; indices 8 and 9 say where along the top edge, 0 to 1279
    // on a screen 1280 wide. The elements are long because Xlib takes 32-bit properties that way.
    long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, server.width - 1, 0, 0};
    XChangeProperty(server.x, panel, XInternAtom(server.x, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
    // The older form of the property, made of the first four values, for window managers that do
    // not read the partial one.
    XChangeProperty(server.x, panel, XInternAtom(server.x, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(strut), 4);
    // Where it is put, not where the window manager would place a window.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.width = server.width;
    hints.height = height;
    XSetWMNormalHints(server.x, panel, &hints);
    XMapWindow(server.x, panel);
    XSync(server.x, False);
    // openboxManages compares the work area with this height.
    server.panelHeight = height;
    return {};
}

namespace {

// Switches one window between the whole screen and its former place. The server's record holds a
// single full-screen window with a single saved place.
void setFullScreen(XServer& server, Window window, bool on) {
    Atom state = XInternAtom(server.x, "_NET_WM_STATE", False);
    Atom full = XInternAtom(server.x, "_NET_WM_STATE_FULLSCREEN", False);
    bool isOn = server.fullScreenWindow == window;
    // A repeated request must stop here: a second "on" would save the full-screen size as the
    // former one, and "off" could no longer bring the window back.
    if (on == isOn) return;
    if (on) {
        // The geometry has to be read before the window is moved below.
        XWindowAttributes a{};
        XGetWindowAttributes(server.x, window, &a);
        server.savedX = a.x, server.savedY = a.y, server.savedWidth = a.width, server.savedHeight = a.height;
        server.fullScreenWindow = window;
        XMoveResizeWindow(server.x, window, 0, 0, static_cast<unsigned>(server.width), static_cast<unsigned>(server.height));
        XRaiseWindow(server.x, window);
        // The property tells the client that its request was granted.
        XChangeProperty(server.x, window, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&full), 1);
    } else {
        server.fullScreenWindow = 0;
        XMoveResizeWindow(server.x, window, server.savedX, server.savedY, static_cast<unsigned>(server.savedWidth),
                          static_cast<unsigned>(server.savedHeight));
        // Replacing the property with no elements tells the client that it is no longer full
        // screen.
        XChangeProperty(server.x, window, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
    }
}

} // namespace

// Does the window manager's work for the events waiting now and returns without blocking. Until it
// runs, a program's new window stays unmapped, so it has to be called regularly while the tests
// wait.
void serveWindowManager(XServer& server) {
    if (!server.managing) return;
    Atom state = XInternAtom(server.x, "_NET_WM_STATE", False);
    Atom full = XInternAtom(server.x, "_NET_WM_STATE_FULLSCREEN", False);
    Window root = DefaultRootWindow(server.x);
    XEvent e;
    // A ClientMessage belongs to no event mask, so XCheckWindowEvent cannot return it and it is
    // fetched by type. Events of other kinds on other windows stay queued; coverArea waits for one
    // of those.
    while (XCheckWindowEvent(server.x, root, SubstructureRedirectMask | SubstructureNotifyMask, &e) ||
           XCheckTypedEvent(server.x, MapRequest, &e) || XCheckTypedEvent(server.x, ConfigureRequest, &e) ||
           XCheckTypedEvent(server.x, ClientMessage, &e)) {
        switch (e.type) {
        case MapRequest:
            // Requests of the client that holds the redirect are not redirected again, so this one
            // really maps the window.
            XMapWindow(server.x, e.xmaprequest.window);
            break;
        case ConfigureRequest: {
            // value_mask says which fields the client asked for; XConfigureWindow ignores the
            // others, so all of them can be copied.
            XWindowChanges changes{};
            const XConfigureRequestEvent& r = e.xconfigurerequest;
            changes.x = r.x, changes.y = r.y, changes.width = r.width, changes.height = r.height;
            changes.border_width = r.border_width, changes.sibling = r.above, changes.stack_mode = r.detail;
            XConfigureWindow(server.x, r.window, static_cast<unsigned>(r.value_mask), &changes);
            break;
        }
        case ClientMessage:
            // One message may change two states at once, so the full-screen atom can stand in
            // either place.
            if (e.xclient.message_type == state &&
                (static_cast<Atom>(e.xclient.data.l[1]) == full || static_cast<Atom>(e.xclient.data.l[2]) == full)) {
                long action = e.xclient.data.l[0]; // 0 remove, 1 add, 2 toggle
                bool on = action == 1 || (action == 2 && server.fullScreenWindow != e.xclient.window);
                setFullScreen(server, e.xclient.window, on);
            }
            break;
        default:
            break;
        }
    }
    // Sends the buffered answers and waits until the server has dealt with them, so the caller
    // sees their effect.
    XSync(server.x, False);
}

void pauseMs(XServer& server, int ms) {
    auto start = Clock::now();
    // Serves at least once, even for 0 ms, and then sleeps at most 5 ms at a time so that a
    // program's request is not left waiting long.
    do {
        serveWindowManager(server);
        sleepMs(std::min(ms, 5));
    } while (msSince(start) < ms);
}

std::string setKeyboardLayout(XServer& server, const std::string& layout) {
    std::vector<std::string> env = currentEnvironment();
    // Aims setxkbmap at the test server; with the inherited DISPLAY it would change the keyboard
    // of the user's own desktop.
    setVariable(env, "DISPLAY", &server.name);
    std::string log = server.logPath + ".setxkbmap";
    int status = runCommand({"setxkbmap", layout}, env, log);
    if (status != 0) return "setxkbmap " + layout + " failed (" + std::to_string(status) + "): " + readFile(log);
    return {};
}

// ---- The program ----------------------------------------------------------------------

std::string startProgram(ProgramProcess& program, const ProgramEnvironment& environment,
                         const std::string& workDir) {
    std::vector<std::string> env = currentEnvironment();
    // An empty display removes the variable, so the program starts with no X server to find.
    setVariable(env, "DISPLAY", environment.display.empty() ? nullptr : &environment.display);
    // Keeps SDL from opening its window in the Wayland session the tests may have been started
    // from.
    setVariable(env, "WAYLAND_DISPLAY", nullptr);
    if (!environment.runtimeDir.empty()) setVariable(env, "XDG_RUNTIME_DIR", &environment.runtimeDir);
    else if (!environment.keepRuntimeDir) setVariable(env, "XDG_RUNTIME_DIR", nullptr);
    if (!environment.videoDriver.empty()) setVariable(env, "SDL_VIDEODRIVER", &environment.videoDriver);
    if (!environment.sessionBus) setVariable(env, "DBUS_SESSION_BUS_ADDRESS", nullptr);
    // Entries have the form NAME=value and are split at the first equals sign, so "A=b=c" sets A
    // to "b=c". They override the settings above; the code below extends the sanitizer options
    // they give.
    for (const std::string& v : environment.variables) {
        const std::string value = v.substr(v.find('=') + 1);
        setVariable(env, v.substr(0, v.find('=')), &value);
    }
    if (!environment.processTrace.empty()) {
        // LeakSanitizer stops the process's threads with ptrace of its own at the end,
        // which cannot be done under strace.
        std::string asan = getVariable(env, "ASAN_OPTIONS");
        // Added behind a colon so that options already set stay in force.
        asan = asan.empty() ? "detect_leaks=0" : asan + ":detect_leaks=0";
        setVariable(env, "ASAN_OPTIONS", &asan);
    }
    // SDL leaves libdbus's allocations for the process end; they are not ours to free.
    std::string lsan = getVariable(env, "LSAN_OPTIONS");
    // The quotes keep a colon in the path from being read as the separator between two options.
    std::string ours = std::string("suppressions='") + TEMPORA_LSAN_SUPPRESSIONS + "':print_suppressions=0";
    lsan = lsan.empty() ? ours : lsan + ":" + ours;
    setVariable(env, "LSAN_OPTIONS", &lsan);
    // A message box would wait for a click that never comes: the spy takes its place and
    // writes down what the program handed to SDL. AddressSanitizer's runtime then does not
    // come first, which it need not.
    std::string preload = TEMPORA_MESSAGE_BOX_SPY;
    std::string spyFile = workDir + "/message-box.txt";
    std::string libraries = spyLibraryPath();
    setVariable(env, "LD_LIBRARY_PATH", &libraries);
    setVariable(env, "LD_PRELOAD", &preload);
    setVariable(env, "TEMPORA_MESSAGE_BOX_SPY", &spyFile);
    // Read again because the trace branch may have changed it; the result can then be
    // "detect_leaks=0:verify_asan_link_order=0".
    std::string asanOptions = getVariable(env, "ASAN_OPTIONS");
    asanOptions = asanOptions.empty() ? "verify_asan_link_order=0" : asanOptions + ":verify_asan_link_order=0";
    setVariable(env, "ASAN_OPTIONS", &asanOptions);
    // Removes an inherited LD_PRELOAD as well. The library path and the link-order option stay,
    // whether or not the spy is used.
    if (!environment.messageBoxSpy) {
        setVariable(env, "LD_PRELOAD", nullptr);
        setVariable(env, "TEMPORA_MESSAGE_BOX_SPY", nullptr);
    }

    program.stdoutPath = workDir + "/tempora.stdout";
    program.stderrPath = workDir + "/tempora.stderr";
    pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        resetSignalsForExec();
        redirect(1, program.stdoutPath);
        redirect(2, program.stderrPath);
        // Comes after the two redirects, whose paths may be relative to the directory the tests
        // run in. Status 126 tells this failure from a failed exec.
        if (chdir(workDir.c_str()) != 0) _exit(126);
        std::vector<std::string> args = {environment.binary.empty() ? TEMPORA_BINARY : environment.binary};
        args.insert(args.end(), environment.arguments.begin(), environment.arguments.end());
        // With strace in front, program.pid is strace's process. strace ends with the status of
        // the program it traces, so waitForExit still reports the program's.
        if (!environment.processTrace.empty())
            args.insert(args.begin(), {"strace", "-f", "-qq", "-e", "trace=process", "-o", environment.processTrace});
        std::vector<char*> argv = argvOf(args);
        std::vector<char*> envp = argvOf(env);
        // The program is run by its path, while strace has to be looked up in PATH.
        if (environment.processTrace.empty()) execve(argv[0], argv.data(), envp.data());
        else execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // Success means only that the fork worked. If the exec fails, the process ends with status
    // 127, which waitForExit reports later.
    program.pid = pid;
    return {};
}

// Gives the exit status, -1 when the time is up or there is no process, and -2 minus the signal
// number for a killed program: SIGKILL, number 9, gives -11. After a timeout the program is still
// running and its pid is kept.
int waitForExit(ProgramProcess& program, int timeoutMs, double* elapsedMs) {
    auto start = Clock::now();
    if (program.pid <= 0) return -1;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(program.pid, &status, WNOHANG);
        if (r == program.pid) {
            if (elapsedMs) *elapsedMs = msSince(start);
            // A process can be reaped once only; later calls see no process and return -1.
            program.pid = -1;
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            return WIFSIGNALED(status) ? -2 - WTERMSIG(status) : -2;
        }
        if (msSince(start) >= timeoutMs) {
            if (elapsedMs) *elapsedMs = msSince(start);
            return -1;
        }
        // The short interval keeps elapsedMs close to the real moment of exit.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

bool isRunning(ProgramProcess& program) {
    if (program.pid <= 0) return false;
    int status = 0;
    // Reaps a program that has ended and drops its status, so a later waitForExit returns -1. A
    // program stopped by pauseProgram counts as running, because waitpid reports stops only when
    // asked to.
    if (waitpid(program.pid, &status, WNOHANG) == program.pid) {
        program.pid = -1;
        return false;
    }
    return true;
}

void pauseProgram(ProgramProcess& program) {
    if (program.pid <= 0) return;
    kill(program.pid, SIGSTOP);
    // Stopped once the kernel says so; the window's last present may still be on its way.
    for (int i = 0; i < 200; ++i) {
        std::string stat = readFile("/proc/" + std::to_string(program.pid) + "/stat");
        // The second field is the command name in parentheses and may itself hold spaces or
        // parentheses, so the search is for the last one. In "1234 (name) T 1" the state letter
        // stands two places after it.
        std::size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T') break;
        sleepMs(5);
    }
}

void resumeProgram(ProgramProcess& program) {
    if (program.pid > 0) kill(program.pid, SIGCONT);
}

void killProgram(ProgramProcess& program) {
    if (program.pid <= 0) return;
    // SIGKILL also ends a process that pauseProgram has stopped, so the wait below does not hang
    // on one.
    kill(program.pid, SIGKILL);
    int status = 0;
    waitpid(program.pid, &status, 0);
    program.pid = -1;
}

// A file that cannot be opened gives an empty string. Reading the stream to its end also works for
// files under /proc, which report a size of 0.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- Windows --------------------------------------------------------------------------

namespace {

// A window titled "TEMPORA" or "TEMPORA - ..." among the children of parent and, for a
// window manager's frames, below them: the program's (of a class) or its message box's.
XWindow titledWindowBelow(XServer& server, Window parent, bool messageBox, int depth) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    XWindow found = 0;
    if (!XQueryTree(server.x, parent, &root, &up, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a{};
        XTextProperty title{};
        // Only a child without a title is searched further, so a frame that carries a title of its
        // own ends the search on its branch.
        if (XGetWMName(server.x, children[i], &title) && title.value) {
            // STRING or, as SDL's box has it, UTF8_STRING: the program's titles are ASCII.
            const std::string name(reinterpret_cast<const char*>(title.value), title.nitems);
            bool titled = name == "TEMPORA" || name.rfind("TEMPORA - ", 0) == 0;
            XClassHint hint{};
            // The program's window has a class and its message box has none, so classed and
            // messageBox must differ for a match, whichever of the two is wanted.
            bool classed = XGetClassHint(server.x, children[i], &hint) != 0;
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
            if (titled && classed != messageBox && XGetWindowAttributes(server.x, children[i], &a) &&
                a.map_state == IsViewable)
                found = children[i];
            XFree(title.value);
        } else if (depth > 0) {
            // The depth limits the descent: findProgramWindow starts with 2 and so looks at three
            // levels below the root.
            found = titledWindowBelow(server, children[i], messageBox, depth - 1);
        }
    }
    if (children) XFree(children);
    return found;
}

} // namespace

XWindow findProgramWindow(XServer& server, int timeoutMs, bool messageBox) {
    auto start = Clock::now();
    do {
        XWindow found = titledWindowBelow(server, DefaultRootWindow(server.x), messageBox, 2);
        if (found) return found;
        // The pause also serves the window manager, which may still have to map the very window
        // being looked for. The search runs at least once, even with a timeout of 0.
        pauseMs(server, 20);
    } while (msSince(start) < timeoutMs);
    return 0;
}

void focusWindow(XServer& server, XWindow window) {
    lastXError = 0;
    // Keys from XTEST go to the window that has the focus, and with no window manager nobody else
    // sets it. A window that is not viewable makes this an X error, which is recorded and not
    // reported.
    XSetInputFocus(server.x, window, RevertToPointerRoot, CurrentTime);
    XSync(server.x, False);
}

XWindow rootWindow(XServer& server) { return DefaultRootWindow(server.x); }

std::string windowTitle(XServer& server, XWindow window) {
    // _NET_WM_NAME as it is: WM_NAME may be in an encoding XFetchName does not return.
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The limit of 4096 counts 32-bit units, which is 16384 bytes of title.
    if (XGetWindowProperty(server.x, window, XInternAtom(server.x, "_NET_WM_NAME", False), 0, 4096, False,
                           XInternAtom(server.x, "UTF8_STRING", False), &type, &format, &items, &after,
                           &data) == Success &&
        data && format == 8) {
        title.assign(reinterpret_cast<const char*>(data), items);
    } else {
        char* name = nullptr;
        if (XFetchName(server.x, window, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    if (data) XFree(data);
    return title;
}

// The position is relative to the window's parent: the screen for a bare window, the frame for one
// a window manager has framed. If the window is gone, the result stays as constructed.
WindowGeometry windowGeometry(XServer& server, XWindow window) {
    WindowGeometry g;
    XWindowAttributes a{};
    lastXError = 0;
    if (XGetWindowAttributes(server.x, window, &a) && lastXError == 0) {
        g.x = a.x, g.y = a.y, g.width = a.width, g.height = a.height;
        g.viewable = a.map_state == IsViewable;
    }
    return g;
}

WindowGeometry frameGeometry(XServer& server, XWindow window) {
    Window root = DefaultRootWindow(server.x), top = window;
    // Climbs to the ancestor that is a direct child of the root, which is the frame under a window
    // manager or the window itself without one.
    for (;;) {
        Window r = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        lastXError = 0;
        if (!XQueryTree(server.x, top, &r, &parent, &children, &count) || lastXError) return {};
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        top = parent;
    }
    WindowGeometry g;
    XWindowAttributes a{};
    if (XGetWindowAttributes(server.x, top, &a) && lastXError == 0) {
        // X leaves the border out of a window's width but counts the position from the border's
        // outer corner, so only the size is corrected: a width of 800 with a border of 2 becomes
        // 804.
        g.x = a.x, g.y = a.y, g.width = a.width + 2 * a.border_width, g.height = a.height + 2 * a.border_width;
        g.viewable = a.map_state == IsViewable;
    }
    return g;
}

FrameExtents frameExtents(XServer& server, XWindow window) {
    FrameExtents e;
    // The property's order is left, right, top, bottom. If it is not set, the extents stay as
    // constructed.
    std::vector<long> v = cardinals(server, window, "_NET_FRAME_EXTENTS", 4);
    if (v.size() == 4) e.left = static_cast<int>(v[0]), e.right = static_cast<int>(v[1]),
                       e.top = static_cast<int>(v[2]), e.bottom = static_cast<int>(v[3]);
    return e;
}

WindowGeometry workArea(XServer& server) {
    // The whole screen is the answer when no window manager announces a work area. The property
    // holds four values for each desktop; the first desktop's are read.
    WindowGeometry g{0, 0, server.width, server.height, true};
    std::vector<long> v = cardinals(server, DefaultRootWindow(server.x), "_NET_WORKAREA", 4);
    if (v.size() == 4) g.x = static_cast<int>(v[0]), g.y = static_cast<int>(v[1]), g.width = static_cast<int>(v[2]),
                       g.height = static_cast<int>(v[3]);
    return g;
}

namespace {

// A channel of the given width as 8 bits: the top 8 of a wider one, a narrower one with
// its bits repeated (5 bits 10101 -> 10101101), as a screen shows it.
std::uint32_t widenChannel(std::uint32_t value, int bits) {
    if (bits >= 8) return value >> (bits - 8);
    if (bits <= 0) return 0;
    std::uint32_t wide = 0;
    // For 5 bits the value is laid down twice, 10 bits in all; total is 10 and the shift drops the
    // lowest 2. 10101 becomes 1010110101 and then 10101101, or 173. Repeating the bits, where
    // plain shifting would fill with zeros, makes the full value 31 come out as 255.
    for (int filled = 0; filled < 8; filled += bits) wide = (wide << bits) | value;
    int total = ((8 + bits - 1) / bits) * bits;
    return (wide >> (total - 8)) & 0xFF;
}

} // namespace

// Rounds an expected picture the way the screen does, so that it can be compared with what
// grabWindow reads. Channels of 8 bits or more are left alone, since grabWindow brings wider ones
// down to 8.
Picture atScreenPrecision(const Picture& picture, const int channelBits[3]) {
    if (channelBits[0] >= 8 && channelBits[1] >= 8 && channelBits[2] >= 8) return picture;
    Picture p = picture;
    for (std::uint32_t& rgb : p.rgb) {
        std::uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            int bits = channelBits[c];
            std::uint32_t v = (rgb >> (16 - 8 * c)) & 0xFF;
            // Red 0x66 on a 5-bit channel becomes 12, and widened again 0x63.
            if (bits < 8) v = widenChannel(v >> (8 - bits), bits);
            out |= v << (16 - 8 * c);
        }
        rgb = out;
    }
    return p;
}

// Gives a picture of size zero when the window is not viewable, reaches beyond the screen or
// cannot be read; countDifferences turns that into its own report.
Picture grabWindow(XServer& server, XWindow window) {
    Picture picture;
    WindowGeometry g = windowGeometry(server, window);
    if (!g.viewable) return picture;
    // Read from the screen, as the user sees it: the server may answer for a window's own
    // contents even where another window hides them.
    Window root = DefaultRootWindow(server.x), child = 0;
    int rx = 0, ry = 0;
    lastXError = 0;
    // Asked of the server because windowGeometry's position is relative to the parent, which may
    // be a frame.
    XTranslateCoordinates(server.x, window, root, 0, 0, &rx, &ry, &child);
    // XGetImage on the root fails for an area that is not wholly inside it.
    if (rx < 0 || ry < 0 || rx + g.width > server.width || ry + g.height > server.height) return picture;
    XImage* image = XGetImage(server.x, root, rx, ry, static_cast<unsigned>(g.width), static_cast<unsigned>(g.height),
                              AllPlanes, ZPixmap);
    XSync(server.x, False);
    if (!image) return picture;
    if (lastXError == 0) {
        // Counts the zero bits below a channel's mask, which is how far its value must be shifted
        // down: 0xF800 gives 11 and 0x07E0 gives 5.
        auto shiftOf = [](unsigned long mask) {
            int s = 0;
            while (mask && !(mask & 1)) mask >>= 1, ++s;
            return s;
        };
        int rs = shiftOf(image->red_mask), gs = shiftOf(image->green_mask), bs = shiftOf(image->blue_mask);
        const int rb = __builtin_popcountl(image->red_mask), gb = __builtin_popcountl(image->green_mask),
                  bb = __builtin_popcountl(image->blue_mask);
        picture.width = g.width;
        picture.height = g.height;
        picture.rgb.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
        // In this layout a pixel can be read straight from memory as a 32-bit number; others, such
        // as 16-bit screens, take the slower XGetPixel.
        bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
        for (int y = 0; y < g.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
            for (int x = 0; x < g.width; ++x) {
                unsigned long v = direct ? row[x] : XGetPixel(image, x, y);
                std::uint32_t r = widenChannel(static_cast<std::uint32_t>((v & image->red_mask) >> rs), rb);
                std::uint32_t gr = widenChannel(static_cast<std::uint32_t>((v & image->green_mask) >> gs), gb);
                std::uint32_t b = widenChannel(static_cast<std::uint32_t>((v & image->blue_mask) >> bs), bb);
                picture.rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width) + static_cast<std::size_t>(x)] =
                    (r << 16) | (gr << 8) | b;
            }
        }
    }
    XDestroyImage(image);
    return picture;
}

// Succeeds as soon as the window matches any one of the expected pictures, so a blinking screen
// can be given as its list of phases. Otherwise it reports on the last picture grabbed before the
// time ran out.
std::string waitForPicture(XServer& server, XWindow window, const std::vector<Picture>& expected, int timeoutMs,
                           const std::string& failurePng, bool wholePixels) {
    if (expected.empty()) return "no expected picture";
    // A screen of fewer bits a channel rounds the blends its own way; at 8 bits or more the
    // window shows exactly the scaler's picture.
    int bits = std::min({server.channelBits[0], server.channelBits[1], server.channelBits[2]});
    // The narrowest channel decides: 5 bits allow a difference of 3 + 8 = 11, and 8 bits or more
    // allow none.
    const int tolerance = bits < 8 ? 3 + (1 << (8 - bits)) : 0;
    std::vector<Picture> seen;
    for (const Picture& e : expected) seen.push_back(atScreenPrecision(e, server.channelBits));
    auto start = Clock::now();
    Picture last;
    do {
        last = grabWindow(server, window);
        for (const Picture& e : seen)
            if (pictureDifference(e, last, wholePixels, tolerance).empty()) return {};
        pauseMs(server, 25);
    } while (msSince(start) < timeoutMs);

    // The report compares with the nearest phase; against another phase of a blinking screen it
    // would be full of differences that are not the failure.
    std::size_t nearest = 0;
    long fewest = LONG_MAX;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        long n = countDifferences(seen[i], last, nullptr, wholePixels, tolerance);
        if (n < fewest) fewest = n, nearest = i;
    }
    std::string report = pictureDifference(seen[nearest], last, wholePixels, tolerance);
    if (!failurePng.empty() && writePng(failurePng, last)) report += "\n    the window's picture: " + failurePng;
    if (!failurePng.empty()) {
        // The name must end in a four-character suffix such as ".png": "after.png" gives
        // "after-expected.png".
        std::string expectedPng = failurePng.substr(0, failurePng.size() - 4) + "-expected.png";
        if (writePng(expectedPng, seen[nearest])) report += "\n    the expected picture: " + expectedPng;
    }
    return report;
}

// ---- Keys -----------------------------------------------------------------------------

namespace {

// Script words whose X key name differs.
const std::map<std::string, std::string> xKeyNames = {
    {"Enter", "Return"}, {"Esc", "Escape"},  {"Space", "space"}, {"Backspace", "BackSpace"},
    {"PgUp", "Prior"},   {"PgDn", "Next"},   {"Ins", "Insert"},  {"Del", "Delete"},
};

// One key with the modifiers to hold, in the order they are pressed. A key code of 0 means none,
// since X key codes begin at 8.
struct Stroke {
    std::vector<KeyCode> modifiers;
    KeyCode key = 0;
};

std::string strokeOf(XServer& server, const std::string& word, Stroke& stroke) {
    std::string rest = word;
    // Modifier prefixes; a lone "+" is the key itself.
    for (;;) {
        // "Ctrl+F5" splits at the plus. In "Ctrl++" the rest after Ctrl is "+", whose plus stands
        // at position 0, so the loop ends and the plus is the key.
        std::size_t plus = rest.find('+');
        if (plus == std::string::npos || plus == 0 || plus + 1 >= rest.size()) break;
        std::string modifier = rest.substr(0, plus);
        const char* name = modifier == "Shift" ? "Shift_L"
                         : modifier == "Ctrl"  ? "Control_L"
                         : modifier == "Alt"   ? "Alt_L"
                                               : nullptr;
        if (!name) return "unknown modifier in " + word;
        stroke.modifiers.push_back(XKeysymToKeycode(server.x, XStringToKeysym(name)));
        rest = rest.substr(plus + 1);
    }
    if (rest.rfind("Keycode:", 0) == 0) {
        // A raw key code bypasses the layout, so a key can be pressed whatever symbol it carries.
        stroke.key = static_cast<KeyCode>(std::atoi(rest.c_str() + 8));
        return {};
    }
    KeySym sym = NoSymbol;
    if (rest.size() == 1) {
        char c = rest[0];
        // After Ctrl or Alt a letter names its key, as in the script (Ctrl+C is Ctrl and c).
        if (!stroke.modifiers.empty() && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        sym = static_cast<KeySym>(static_cast<unsigned char>(c)); // Latin-1 key symbols are the codes
    } else {
        auto it = xKeyNames.find(rest);
        // Words missing from the table are X key names already, such as "F2", "Down" or
        // "Num_Lock".
        sym = XStringToKeysym(it != xKeyNames.end() ? it->second.c_str() : rest.c_str());
    }
    if (sym == NoSymbol) return "unknown key " + word;
    // The symbol may sit on the key's shifted level: on a US layout "!" gives the key of "1". The
    // check further down sees this and adds Shift.
    stroke.key = XKeysymToKeycode(server.x, sym);
    if (stroke.key == 0) return "no key types " + word + " on this layout";
    // NumLock, not Shift, picks a keypad key's level.
    if (!IsKeypadKey(sym) && XkbKeycodeToKeysym(server.x, stroke.key, 0, 0) != sym &&
        XkbKeycodeToKeysym(server.x, stroke.key, 0, 1) == sym)
        stroke.modifiers.push_back(XKeysymToKeycode(server.x, XStringToKeysym("Shift_L")));
    return {};
}

void press(XServer& server, KeyCode key, bool down) {
    // XTEST keys pass through the server like real ones and follow the focus and the modifiers
    // held, while events from XSendEvent are marked as sent by a client.
    XTestFakeKeyEvent(server.x, key, down ? True : False, CurrentTime);
    XSync(server.x, False);
}

} // namespace

std::string typeKeys(XServer& server, const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        Stroke stroke;
        // An unknown word ends the typing here; the words before it have already reached the
        // program.
        if (std::string error = strokeOf(server, word, stroke); !error.empty()) return error;
        for (KeyCode m : stroke.modifiers) press(server, m, true);
        press(server, stroke.key, true);
        pauseMs(server, 2);
        press(server, stroke.key, false);
        // Released in reverse order, as fingers would, so the key goes up while its modifiers are
        // still held.
        for (auto m = stroke.modifiers.rbegin(); m != stroke.modifiers.rend(); ++m) press(server, *m, false);
        pauseMs(server, 8);
    }
    return {};
}

bool numLockIndicator(XServer& server) {
    int index = 0;
    Bool state = False;
    Atom name = XInternAtom(server.x, "Num Lock", False);
    if (XkbGetNamedIndicator(server.x, name, &index, &state, nullptr, nullptr)) return state == True;
    unsigned int indicators = 0;
    XkbGetIndicatorState(server.x, XkbUseCoreKbd, &indicators);
    return (indicators & 2u) != 0; // the usual place of Num Lock
}

bool setNumLock(XServer& server, bool on) {
    // The key toggles, so it is pressed only when the state differs. The return value is read anew
    // and not assumed, which lets the caller see a press that had no effect.
    if (numLockIndicator(server) != on) typeKeys(server, {"Num_Lock"});
    return numLockIndicator(server);
}

// ---- The headless program -------------------------------------------------------------

std::vector<Picture> headlessPictures(const std::string& script, const std::string& workDir, std::string& error,
                                      const std::vector<std::string>& options) {
    // Each call gets a directory of its own, so pictures of the same name from an earlier run are
    // neither overwritten nor read by mistake.
    static int run = 0;
    std::string dir = workDir + "/headless" + std::to_string(++run);
    std::filesystem::create_directories(dir);
    std::string scriptPath = dir + "/keys.txt";
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the program reads it.
    std::ofstream(scriptPath) << script << "\n";

    std::vector<std::string> names;
    std::istringstream words(script);
    // The word after each "shot" is a file name: "F2 shot a.png wait 10 shot b.png" gives a.png
    // and b.png. The pictures are returned in this order.
    for (std::string w, previous; words >> w; previous = w)
        if (previous == "shot") names.push_back(w);

    std::vector<std::string> env = currentEnvironment();
    std::vector<std::string> command = {TEMPORA_SCRIPT_BINARY, "--out", dir};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(scriptPath);
    int status = runCommand(command, env, dir + "/output.txt");
    std::vector<Picture> pictures;
    if (status != 0) {
        error = "tempora-script ended with " + std::to_string(status) + ": " + readFile(dir + "/output.txt");
        return pictures;
    }
    for (const std::string& name : names) {
        Picture p;
        // One unreadable picture discards the whole result, so a caller does not get a list with a
        // gap in it.
        if (!readPng(dir + "/" + name, p, error)) return {};
        pictures.push_back(std::move(p));
    }
    return pictures;
}

std::vector<Picture> headlessPhases(const std::string& keys, int periodMs, const std::string& workDir,
                                    std::string& error) {
    std::string script = keys + "\n";
    // Takes a picture every 10 ms from 0 to periodMs, both included: a period of 500 gives 51,
    // phase0.png to phase50.png. The first is taken without a wait.
    for (int t = 0, i = 0; t <= periodMs; t += 10, ++i)
        script += (i ? "wait 10 " : "") + std::string("shot phase") + std::to_string(i) + ".png\n";
    std::vector<Picture> shots = headlessPictures(script, workDir, error);
    std::vector<Picture> distinct;
    // Keeps the first of each set of equal pictures, so waitForPicture compares the window with a
    // short list.
    for (Picture& p : shots)
        if (std::none_of(distinct.begin(), distinct.end(), [&](const Picture& d) { return d.rgb == p.rgb; }))
            distinct.push_back(std::move(p));
    return distinct;
}

// ---- What a window manager does -------------------------------------------------------

void sendCloseRequest(XServer& server, XWindow window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(server.x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    // By the WM_DELETE_WINDOW protocol this asks the program to close and leaves the decision to
    // it, as a title bar's close button does.
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(server.x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(server.x, window, False, NoEventMask, &e);
    XSync(server.x, False);
}

void minimiseWindow(XServer& server, XWindow window) {
    // The request a client makes; with no window manager on the server, do its part too.
    XIconifyWindow(server.x, window, DefaultScreen(server.x));
    XUnmapWindow(server.x, window);
    XSync(server.x, False);
}

void restoreWindow(XServer& server, XWindow window) {
    // Unmapping a window that has the focus takes the focus away, and mapping does not give it
    // back; a caller who wants to type again calls focusWindow.
    XMapRaised(server.x, window);
    XSync(server.x, False);
}

void moveResizeWindow(XServer& server, XWindow window, int x, int y, int width, int height) {
    XMoveResizeWindow(server.x, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(server.x, False);
}

XWindow coverArea(XServer& server, int x, int y, int width, int height) {
    XSetWindowAttributes a{};
    // Keeps a window manager from framing or moving the cover, so it lies exactly where it was
    // asked for.
    a.override_redirect = True;
    a.background_pixel = 0xFF00FFu; // magenta: not in the program's palette
    XWindow cover = XCreateWindow(server.x, DefaultRootWindow(server.x), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixel, &a);
    // Must come before the mapping: the first expose is sent at that moment, and it would be lost
    // to a client that had not asked for it.
    XSelectInput(server.x, cover, ExposureMask);
    XMapRaised(server.x, cover);
    XSync(server.x, False);
    // Mapped and painted once its first expose has come.
    auto start = Clock::now();
    XEvent e;
    while (msSince(start) < 2000) {
        // Takes expose events of the cover alone and leaves others in the queue. After 2 seconds
        // without one the cover is returned all the same.
        if (XCheckWindowEvent(server.x, cover, ExposureMask, &e)) break;
        sleepMs(5);
    }
    return cover;
}

void uncoverArea(XServer& server, XWindow cover) {
    // Destroying the cover makes the server send expose events for the areas of the windows it had
    // hidden.
    XDestroyWindow(server.x, cover);
    XSync(server.x, False);
}

// ---- Odds and ends --------------------------------------------------------------------

std::string makeWorkDir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "tempora-window-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer with a
    // closing null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) : std::string();
}

void removeWorkDir(const std::string& dir) {
    // makeWorkDir returns an empty string when it fails; there is then nothing to remove.
    if (dir.empty()) return;
    std::error_code ec;
    // With an error code given, remove_all does not throw for files it cannot delete, so cleaning
    // up does not fail a test.
    std::filesystem::remove_all(dir, ec);
}

// Does not serve the window manager; while a program may be waiting for its window to be mapped or
// resized, pauseMs is the one to use.
void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace tempora
