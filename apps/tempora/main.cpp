// The program in an SDL2 window.
//
//   main              the command line, the lesson, the window
//   takePicture       F12: the window's picture as a PNG in the pictures folder
//   saveLesson        Ctrl+S: the configuration as a lesson beside the opened one
//   showLines         a lesson's faults where a user started without a terminal sees them
//   openPage          --page: the installed page in the default browser
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/program.h"
#include "text/command_line.h"
#include "text/printable.h"
#include "lesson/lesson_text.h"
#include "model/scheduler_model.h"
#include "platform/sdl/sdl_backend.h"
#include "files/png_writer.h"
#include "files/user_files.h"

extern char** environ;

namespace {

using namespace tempora;
namespace fs = std::filesystem;

constexpr int SavedTitleMs = 4000;
constexpr int FailedTitleMs = 8000;
constexpr int BrowserStartMs = 3000; // --page: how long xdg-open may take to open the page
constexpr int PollMs = 10;

struct WindowApp {
    SdlBackend* backend = nullptr;
    std::string lessonPath;         // the opened lesson's file; empty: none, or not a file
    std::string lessonName;         // what the title and a save call it
    const Lesson* lesson = nullptr; // the opened lesson, as read
    std::string loadedForm;         // the configuration as it loaded, to tell a changed one
    bool started = false;           // the main loop has polled
};

// Its first poll comes before any key: the model holds the lesson just as it loaded.
void mainLoopPoll(void* context) {
    WindowApp& app = *static_cast<WindowApp*>(context);
    if (app.started) return;
    app.started = true;
    app.loadedForm = lessonText(model, "");
}

// Where the program's data is installed: PREFIX/share/tempora beside the program itself,
// and the folder it was built for.
std::vector<fs::path> installedDataFolders() {
    std::vector<fs::path> folders;
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) folders.push_back(self.parent_path().parent_path() / "share/tempora");
    folders.emplace_back(TEMPORA_DATA_DIR);
    return folders;
}

// True when the folder is an installed data folder or inside one, told by identity: a
// link or a ".." path to it is the same folder. The package manager owns those folders,
// so nothing is written there, even by a user who could.
bool insideInstalledData(const fs::path& folder) {
    std::error_code ec;
    fs::path real = fs::canonical(folder, ec);
    if (ec) real = fs::absolute(folder, ec);
    for (const fs::path& data : installedDataFolders()) {
        if (!fs::is_directory(data, ec)) continue;
        for (fs::path p = real;; p = p.parent_path()) {
            if (fs::equivalent(p, data, ec)) return true;
            if (p == p.parent_path()) break;
        }
    }
    return false;
}

// What a write did, in the title for a while and, when it failed, on standard error.
void report(WindowApp& app, bool ok, const std::string& path, const std::string& error) {
    if (ok) {
        app.backend->showTitleFor("TEMPORA - saved " + printable(shortPath(path)), SavedTitleMs);
        return;
    }
    app.backend->showTitleFor("TEMPORA - " + error, FailedTitleMs);
    app.backend->consoleLine("tempora: " + error);
}

void takePicture(void* user_data) {
    WindowApp& app = *static_cast<WindowApp*>(user_data);
    std::vector<std::uint8_t> rgb;
    int width = 0, height = 0;
    if (!windowPicture(rgb, width, height)) return;
    const std::string folder = userFolder("PICTURES");
    std::string path, error = "no folder to write the picture to (HOME is not set)";
    bool ok = !folder.empty() && writeNewFile(folder, timeStamped("tempora", std::time(nullptr)), "png",
                                              encodeRgbPng(rgb.data(), width, height), path, error);
    report(app, ok, path, error);
}

void saveLesson(void* user_data) {
    WindowApp& app = *static_cast<WindowApp*>(user_data);
    char when[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    // The lesson as it was read, not the file again: it may have changed or gone since.
    const std::string text = savedLessonText(model, app.lesson, app.loadedForm,
                                             std::string("Saved from the TEMPORA window (Ctrl+S), ") + when);
    std::string path, error;
    bool ok = false;
    if (!app.lessonPath.empty()) {
        // Beside the opened lesson; where that folder is an installed one or cannot be
        // written, in the documents folder.
        fs::path opened(app.lessonPath);
        std::string folder = opened.parent_path().string();
        if (folder.empty()) folder.assign(1, '.');
        if (!insideInstalledData(folder))
            ok = writeNewFile(folder, opened.stem().string() + "-saved", "lesson", text, path, error);
    }
    if (!ok) {
        const std::string folder = userFolder("DOCUMENTS");
        std::string stem = app.lessonName.empty() ? timeStamped("tempora", std::time(nullptr))
                                                  : app.lessonName + "-saved";
        if (folder.empty()) error = "no folder to write the lesson to (HOME is not set)";
        else ok = writeNewFile(folder, stem, "lesson", text, path, error);
    }
    report(app, ok, path, error);
}

// Lines for standard error, and for a message box when there is no terminal to see them
// (the program started from a file manager or the menu).
void showLines(const std::vector<std::string>& lines, bool error) {
    for (const std::string& l : lines) std::cerr << "tempora: " << l << "\n";
    std::cerr.flush();
    if (!lines.empty() && !isatty(STDERR_FILENO)) showMessageBox("TEMPORA", lines, error);
}

// Where the page is installed: beside the program (PREFIX/share/tempora/web/tempora.html,
// whatever prefix the install or the package chose), else in the configured data folder.
std::vector<std::string> pagePlaces() {
    std::vector<std::string> places;
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) places.push_back((self.parent_path().parent_path() / "share/tempora/web/tempora.html").string());
    const std::string configured = TEMPORA_DATA_DIR "/web/tempora.html";
    if (places.empty() || places[0] != configured) places.push_back(configured);
    return places;
}

// xdg-open with the path as its one argument, no shell between.
int openPage() {
    const std::vector<std::string> places = pagePlaces();
    std::string page;
    for (const std::string& place : places) {
        std::error_code ec;
        if (std::filesystem::exists(place, ec)) {
            page = place;
            break;
        }
    }
    if (page.empty()) {
        std::cerr << "tempora: the page is not installed (" << printable(places[0]) << ")\n";
        return 1;
    }
    std::string program = "xdg-open";
    std::vector<char*> argv = {program.data(), const_cast<char*>(page.c_str()), nullptr};
    // In a session of its own, so the browser outlives the terminal. xdg-open ends at once
    // where the desktop opens the page itself, and with a failure when it cannot; where it
    // starts the browser itself it waits until the browser is closed: still running after
    // BrowserStartMs, it has started the browser, and is left to it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int e = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (e != 0) {
        std::cerr << "tempora: cannot start xdg-open: " << std::strerror(e) << "\n";
        return 1;
    }
    int status = 0;
    for (int waited = 0;; waited += PollMs) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if ((r < 0 && errno != EINTR) || waited >= BrowserStartMs) return 0;
        const timespec pause{0, PollMs * 1000000L};
        nanosleep(&pause, nullptr);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "tempora: xdg-open could not open " << printable(page) << "\n";
        return 1;
    }
    return 0;
}

// What the options set, for their takes.
struct WindowArguments {
    ProgramDesc desc;
    bool wholePixels = false, page = false;
};

WindowArguments& argumentsOf(void* user_data) { return *static_cast<WindowArguments*>(user_data); }

} // namespace

int main(int argc, char** argv) {
    WindowArguments arguments;
    ProgramDesc& desc = arguments.desc;
    CommandLine cl{
        "tempora",
        "[LESSON]",
        "TEMPORA, a teaching simulator of a cyclic real-time scheduler, in a window.\n"
        "With LESSON, it starts with the configuration of that lesson file.",
        {
            {"speed", 0, "X", "a number from 0.25 to 16",
             "divide every delay by X (0.25 to 16, default 1):\nthe Run's pacing, the blinks, "
             "the messages, the cursor",
             [](void* a, const std::string& v) {
                 return parseSpeed(v, argumentsOf(a).desc.speed) ? std::string()
                                                                 : std::string("a number from 0.25 to 16");
             }},
            {"whole-pixels", 0, nullptr, nullptr,
             "show the picture only at whole scales, every pixel\na block (black borders where "
             "the window is larger)",
             [](void* a, const std::string&) {
                 argumentsOf(a).wholePixels = true;
                 return std::string();
             }},
            {"page", 0, nullptr, nullptr,
             "open the installed web page of TEMPORA in the\ndefault browser (xdg-open), then end",
             [](void* a, const std::string&) {
                 argumentsOf(a).page = true;
                 return std::string();
             }},
        },
        0,
        1,
        "lesson",
        "Keys:\n"
        "  F2 or c                 menu Comenzi: sizes, displays, editors, Run, Exit\n"
        "  F3 or s, F4 or p        menus Selectie procese and Prioritati\n"
        "  F5 or m, F1 or h        menus Mod de lucru and Help\n"
        "  Up, Down, Enter, Esc    choose a row, run it, close what is open\n"
        "  Space                   start a Run; in manual mode, the next quantum\n"
        "Keys of the window, never passed to the program:\n"
        "  F11, Alt+Enter          full screen on and off\n"
        "  F9, Pause               hold a Run where it is and let it go on (the title\n"
        "                          says paused)\n"
        "  F12, Print Screen       save the picture as shown, as a PNG in the pictures\n"
        "                          folder (XDG_PICTURES_DIR): tempora-DATE-TIME.png\n"
        "  Ctrl+S                  save the configuration as a lesson beside the opened\n"
        "                          one (NAME-saved.lesson), else in the documents folder\n"
        "Files are never written over: a taken name gets a number (NAME-2, NAME-3 ...);\n"
        "the window's title says what was saved.\n"
        "\n"
        "Closing the window ends the program.\n",
        &arguments,
    };
    std::vector<std::string> operands;
    switch (parseCommandLine(cl, argc, argv, operands)) {
    case CommandLineOutcome::Exit0: return 0;
    case CommandLineOutcome::Exit2: return 2;
    case CommandLineOutcome::Run: break;
    }
    if (arguments.page) return openPage();

    SdlBackend backend;
    Lesson lesson;
    WindowApp app;
    app.backend = &backend;
    if (!operands.empty()) {
        std::vector<std::string> messages;
        const bool read = readLessonFile(operands[0], lesson, messages);
        showLines(messages, !read);
        if (!read) return 2;
        desc.lesson = &lesson;
        app.lesson = &lesson;
        // A lesson from a pipe (tempora <(...)) has no folder or name of its own: its
        // header's title names it, and a save goes to the documents folder.
        struct stat st {};
        if (::stat(operands[0].c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            app.lessonPath = operands[0];
            app.lessonName = fs::path(operands[0]).stem().string();
        } else {
            // A file's name of it: no folder, a length a title holds.
            std::string name = lesson.header.title.substr(0, 80);
            for (char& c : name)
                if (c == '/') c = '-';
            app.lessonName = name.empty() ? "lesson" : name;
        }
        backend.setTitle("TEMPORA - " + printable(app.lessonName));
    }

    backend.setWholePixels(arguments.wholePixels);
    backend.setWindowActions({&app, takePicture, saveLesson});
    desc.hooks.user_data = &app;
    desc.hooks.beforeMainLoopPoll = mainLoopPoll;
    return runProgram(backend, desc);
}
