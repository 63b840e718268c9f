// What the window does around the program: the picture as large as the screen fits (on
// a projector's 1280x800 and a laptop's 1366x768), F12 and Ctrl+S writing their files into
// the user's folders under new names without the program seeing the keys, the title, and
// a lesson's faults in a message box when there is no terminal.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "support/scaled_picture.h"
#include "lesson/lesson_header.h"
#include "lesson/lesson_text.h"
#include "window_fixture.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;

// ---- The picture as large as fits --------------------------------------------------------

struct FitCase {
    const char* name;
    int screenWidth, screenHeight;
    bool wholePixels;
    bool fullScreen; // through F11, with a window manager
    int windowWidth, windowHeight;
};

// No window manager runs unless in full screen, so the whole screen is the usable desktop.
// At 8 bits a channel the window shows exactly what the page's canvas shows in a frame of
// the window's size (support/scaled_picture.h paints it with the page's scaler).
const FitCase fits[] = {
    {"Screen1024x768", 1024, 768, false, false, 1024, 768},
    {"Projector1280x800", 1280, 800, false, false, 1067, 800},
    {"Laptop1366x768", 1366, 768, false, false, 1024, 768},
    {"Projector1280x800FullScreen", 1280, 800, false, true, 1280, 800},
    {"Laptop1366x768FullScreen", 1366, 768, false, true, 1366, 768},
    {"Projector1280x800WholePixels", 1280, 800, true, false, 640, 480},
    {"Projector1280x800WholePixelsFullScreen", 1280, 800, true, true, 1280, 800},
};

class WindowFit : public WindowTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(WindowFit, ShowsTheShotAsLargeAsFits) {
    const FitCase& c = GetParam();
    if (c.wholePixels) programArguments = {"--whole-pixels"};
    ASSERT_EQ("", startServer(c.screenWidth, c.screenHeight));
    if (c.fullScreen) {
        ASSERT_EQ("", startWindowManager(server));
    }
    ASSERT_EQ("", launch());
    if (c.fullScreen) {
        ASSERT_EQ("", type({"F11"}));
        pauseMs(server, 300);
    }
    WindowGeometry g = windowGeometry(server, window);
    EXPECT_EQ(c.windowWidth, g.width);
    EXPECT_EQ(c.windowHeight, g.height);
    // A menu, a help page and the Run's timeline: text, lines and fills at every pixel.
    EXPECT_EQ("", showsHeadless("", "start-up"));
    ASSERT_EQ("", type({"F1", "Enter"}));
    EXPECT_EQ("", showsHeadless("F1 Enter", "help-page"));
    ASSERT_EQ("", type(concat({"Esc"}, automaticRunKeys)));
    EXPECT_EQ("", showsHeadless(joined(concat({"F1", "Enter", "Esc"}, automaticRunKeys)), "run", 6000));
    // The picture fills the height of the screen, unless only whole scales are shown.
    test::ExpectedFit shown = test::expectedFit(g.width, g.height, c.wholePixels);
    if (!c.wholePixels) {
        EXPECT_EQ(c.screenHeight, shown.height);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowFit, ::testing::ValuesIn(fits),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Under a window manager ------------------------------------------------------------------

struct FramedCase {
    const char* name;
    int screenWidth, screenHeight;
    int panelHeight; // a panel along the top, 0: none
    bool wholePixels;
};

const FramedCase framedCases[] = {
    {"Projector1280x800", 1280, 800, 0, false},
    {"Laptop1366x768WithAPanel", 1366, 768, 32, false},
    {"Projector1280x800WholePixels", 1280, 800, 0, true},
};

class WindowFramed : public WindowTest, public ::testing::WithParamInterface<FramedCase> {};

// openbox gives the window a title bar and borders and leaves a panel out of the work area:
// the window stands in the work area frame and all, its picture as large as fits there,
// the F-key legend on its bottom line on the screen.
TEST_P(WindowFramed, FitsTheWorkAreaWithItsFrame) {
    const FramedCase& c = GetParam();
    if (c.wholePixels) programArguments = {"--whole-pixels"};
    ASSERT_EQ("", startServer(c.screenWidth, c.screenHeight));
    if (c.panelHeight) {
        ASSERT_EQ("", addPanel(server, c.panelHeight));
    }
    ASSERT_EQ("", startOpenbox(server, workDir));
    ASSERT_EQ("", launch());
    const WindowGeometry area = workArea(server);
    const FrameExtents frame = frameExtents(server, window);
    EXPECT_GT(frame.top, 0) << "openbox gives the window a title bar";
    const WindowGeometry outer = frameGeometry(server, window);
    EXPECT_GE(outer.x, area.x);
    EXPECT_GE(outer.y, area.y);
    EXPECT_LE(outer.x + outer.width, area.x + area.width);
    EXPECT_LE(outer.y + outer.height, area.y + area.height);
    const WindowGeometry g = windowGeometry(server, window);
    const test::ExpectedFit largest = test::expectedFit(area.width - frame.left - frame.right,
                                                        area.height - frame.top - frame.bottom, c.wholePixels);
    EXPECT_EQ(largest.width, g.width);
    EXPECT_EQ(largest.height, g.height);
    ASSERT_EQ("", type({"F1", "Enter"}));
    EXPECT_EQ("", showsHeadless("F1 Enter", "help-page"));
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowFramed, ::testing::ValuesIn(framedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- F12 and Ctrl+S ------------------------------------------------------------------------

// The files of one folder, by name.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Waits until the folder holds count files and none is a temporary one.
std::vector<std::string> waitForFiles(XServer& server, const std::string& folder, std::size_t count) {
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
        names = filesIn(folder);
        bool temporary = std::any_of(names.begin(), names.end(),
                                     [](const std::string& n) { return n.find(".tmp-") != std::string::npos; });
        if (names.size() >= count && !temporary) break;
        pauseMs(server, 25);
    }
    return names;
}

std::string titleAfter(XServer& server, XWindow window, const std::string& wanted, int timeoutMs) {
    std::string title;
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        title = windowTitle(server, window);
        if (title == wanted) break;
        pauseMs(server, 50);
    }
    return title;
}

std::string stamp(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// The lines that are not comments: what a lesson configures.
std::string settingsOf(const std::string& lessonText) {
    std::istringstream in(lessonText);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') out += line.substr(0, line.find(" #")) + "\n";
    return out;
}

class WindowActions : public WindowTest {
protected:
    std::string home, pictures, documents;

    void SetUp() override {
        WindowTest::SetUp();
        home = workDir + "/home";
        pictures = home + "/Bilder"; // named by the environment, not by the usual name
        documents = home + "/Dokumente";
        fs::create_directories(pictures);
        fs::create_directories(documents);
    }

    ProgramEnvironment folders() {
        ProgramEnvironment e;
        e.variables = {"HOME=" + home, "XDG_PICTURES_DIR=" + pictures, "XDG_DOCUMENTS_DIR=" + documents,
                       "XDG_CONFIG_HOME=" + home + "/.config"};
        return e;
    }

    // What tempora-script's save writes after the same keys ("" when it wrote nothing).
    std::string savedByScript(const std::vector<std::string>& keys) {
        std::string error;
        headless(joined(keys) + " save by-script.lesson", 0, error);
        EXPECT_EQ("", error);
        for (const auto& e : fs::recursive_directory_iterator(workDir))
            if (e.path().filename() == "by-script.lesson") return readFile(e.path().string());
        return "";
    }
};

// In a dialog with a typed digit, any key that reached the program would take the digit
// away (and Enter would end the dialog): F12, Print Screen and Ctrl+S leave it as it is.
TEST_F(WindowActions, PictureKeysWriteNewPngsAndNeverReachTheProgram) {
    ASSERT_EQ("", startServer(1280, 800));
    ASSERT_EQ("", launch(folders()));
    // Files with the names of the coming seconds already exist: they must stay as they are.
    const std::time_t now = std::time(nullptr);
    for (int s = 0; s < 60; ++s) std::ofstream(pictures + "/tempora-" + stamp(now + s) + ".png") << "keep";
    const std::vector<std::string> decoys = filesIn(pictures);

    const std::vector<std::string> dialog = {"F2", "Enter", "3"};
    ASSERT_EQ("", type(dialog));
    ASSERT_EQ("", showsHeadlessPhases(joined(dialog), "dialog"));
    ASSERT_EQ("", type({"F12"}));
    std::vector<std::string> names = waitForFiles(server, pictures, decoys.size() + 1);
    ASSERT_EQ("", type({"Print"}));
    names = waitForFiles(server, pictures, decoys.size() + 2);
    ASSERT_EQ(decoys.size() + 2, names.size());
    for (const std::string& n : decoys) EXPECT_EQ("keep", readFile(pictures + "/" + n)) << n << " was written over";
    std::string error;
    std::vector<Picture> phases = headlessPhases(joined(dialog), 400, workDir, error);
    ASSERT_EQ("", error);
    for (const std::string& n : names) {
        if (std::find(decoys.begin(), decoys.end(), n) != decoys.end()) continue;
        // A taken name gets a number: tempora-DATE-TIME-2.png, -3 ...
        EXPECT_EQ(29u, n.size()) << n;
        EXPECT_TRUE(n.find("-2.png") != std::string::npos || n.find("-3.png") != std::string::npos) << n;
        // The picture as the window shows it, at its scale: 1067x800 on this screen.
        Picture png;
        ASSERT_TRUE(readPng(pictures + "/" + n, png, error)) << error;
        EXPECT_EQ(1067, png.width);
        EXPECT_EQ(800, png.height);
        bool matches = std::any_of(phases.begin(), phases.end(), [&](const Picture& p) {
            return test::compareScaled(p.rgb.data(), png.rgb.data(), png.width, png.height, false).differences == 0;
        });
        EXPECT_TRUE(matches) << n << " is not the dialog's picture at the window's scale: "
                             << test::compareScaled(phases[0].rgb.data(), png.rgb.data(), png.width, png.height, false)
                                    .report;
    }

    // The title says what was written, then is the program's again.
    std::string title = windowTitle(server, window);
    EXPECT_EQ(0u, title.rfind("TEMPORA - saved ~/Bilder/tempora-", 0)) << title;
    EXPECT_EQ("TEMPORA", titleAfter(server, window, "TEMPORA", 10000));

    // The dialog still has its digit: Enter takes it.
    ASSERT_EQ("", showsHeadlessPhases(joined(dialog), "after-picture-keys"));
    ASSERT_EQ("", type({"Enter"}));
    EXPECT_EQ("", showsHeadless(joined(dialog) + " Enter", "after-enter"));
}

// A lesson as another editor writes it (a byte-order mark, CR line ends, blank comment
// lines between paragraphs): Ctrl+S keeps every paragraph of its header but the answer,
// and the saved file reads back, as tempora-script's save of the same keys.
TEST_F(WindowActions, CtrlSKeepsTheHeaderOfALessonWithCrAndAByteOrderMark) {
    const std::string lessons = workDir + "/lessons";
    fs::create_directories(lessons);
    std::string text = "\xEF\xBB\xBF";
    for (const char c : readFile(std::string(TEMPORA_SOURCE_DIR) + "/lessons/2-base-process.lesson"))
        text += c == '\n' ? '\r' : c;
    const std::string opened = lessons + "/mac.lesson";
    std::ofstream(opened, std::ios::binary) << text;
    programArguments = {opened};
    ASSERT_EQ("", startServer(1280, 800));
    ASSERT_EQ("", launch(folders()));
    const std::vector<std::string> keys = {"F5", "Enter"};
    ASSERT_EQ("", type(keys));
    ASSERT_EQ("", type({"Ctrl+S"}));
    waitForFiles(server, lessons, 2);
    const std::string saved = readFile(lessons + "/mac-saved.lesson");
    const LessonHeader header = readLessonHeader(text);
    ASSERT_FALSE(header.task.empty());
    EXPECT_EQ(readLessonHeader(saved).comments, header.commentsWithoutAnswers) << saved;
    EXPECT_EQ(readLessonHeader(saved).task, header.task) << saved;
    EXPECT_EQ(readLessonHeader(saved).notes, header.notes) << saved;
    headlessOptions = {"--lesson", opened};
    const std::string byScript = savedByScript(keys);
    ASSERT_NE("", byScript);
    EXPECT_EQ(settingsOf(byScript), settingsOf(saved));
    // It reads back: no setting given twice.
    Lesson back;
    std::vector<std::string> messages;
    EXPECT_TRUE(readLessonFile(lessons + "/mac-saved.lesson", back, messages)) << messages.front();
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// The lesson goes beside the opened one, with its comment header and what the menus
// changed since, as tempora-script's save writes it; a second save gets a new name.
TEST_F(WindowActions, CtrlSSavesTheConfigurationBesideTheOpenedLesson) {
    const std::string lessons = workDir + "/lessons";
    fs::create_directories(lessons);
    const std::string source = std::string(TEMPORA_SOURCE_DIR) + "/lessons/2-base-process.lesson";
    const std::string opened = lessons + "/2-base-process.lesson";
    fs::copy_file(source, opened);
    programArguments = {opened};
    headlessOptions = {"--lesson", opened};
    ASSERT_EQ("", startServer(1280, 800));
    ASSERT_EQ("", launch(folders()));
    EXPECT_EQ("TEMPORA - 2-base-process", windowTitle(server, window));

    // Mod de lucru -> Manual, then a dialog left open with a digit typed.
    const std::vector<std::string> keys = {"F5", "Enter", "F2", "Enter", "3"};
    ASSERT_EQ("", type(keys));
    ASSERT_EQ("", showsHeadlessPhases(joined(keys), "dialog"));
    ASSERT_EQ("", type({"Ctrl+S"}));
    std::vector<std::string> names = waitForFiles(server, lessons, 2);
    ASSERT_EQ("", type({"Ctrl+S"}));
    names = waitForFiles(server, lessons, 3);
    ASSERT_EQ((std::vector<std::string>{"2-base-process-saved-2.lesson", "2-base-process-saved.lesson",
                                        "2-base-process.lesson"}),
              names);
    EXPECT_EQ(readFile(source), readFile(opened)) << "the opened lesson was written over";
    EXPECT_EQ("TEMPORA - saved " + lessons + "/2-base-process-saved-2.lesson", windowTitle(server, window));
    EXPECT_EQ("TEMPORA - 2-base-process", titleAfter(server, window, "TEMPORA - 2-base-process", 10000));

    // The configuration changed: the header's title, notes and task as the opened lesson has
    // them, not its Watch for and answer; the settings as tempora-script saves them.
    const std::string saved = readFile(lessons + "/2-base-process-saved.lesson");
    EXPECT_EQ(readFile(lessons + "/2-base-process-saved-2.lesson"), saved);
    const LessonHeader header = readLessonHeader(readFile(source));
    ASSERT_FALSE(header.commentsWithoutAnswers.empty());
    EXPECT_EQ(0u, saved.rfind(header.commentsWithoutAnswers, 0)) << saved;
    EXPECT_EQ(readLessonHeader(saved).comments, header.commentsWithoutAnswers) << saved;
    const std::string byScript = savedByScript(keys);
    ASSERT_NE("", byScript);
    EXPECT_EQ(settingsOf(byScript), settingsOf(saved));
    EXPECT_NE(std::string::npos, saved.find("mode manual")) << saved;

    // Neither key reached the dialog.
    ASSERT_EQ("", showsHeadlessPhases(joined(keys), "after-ctrl-s"));
    ASSERT_EQ("", type({"Enter"}));
    EXPECT_EQ("", showsHeadless(joined(keys) + " Enter", "after-enter"));
}

// Without a lesson, or beside one in a folder that cannot be written (an installed one),
// the lesson goes into the documents folder.
TEST_F(WindowActions, CtrlSWithoutALessonSavesIntoTheDocumentsFolder) {
    ASSERT_EQ("", startServer(1280, 800));
    ASSERT_EQ("", launch(folders()));
    ASSERT_EQ("", type({"F5", "Down", "Enter", "Ctrl+S"}));
    std::vector<std::string> names = waitForFiles(server, documents, 1);
    ASSERT_EQ(1u, names.size());
    EXPECT_EQ(0u, names[0].rfind("tempora-", 0)) << names[0];
    const std::string saved = readFile(documents + "/" + names[0]);
    EXPECT_NE(std::string::npos, saved.find("mode automatic")) << saved;
    EXPECT_EQ(0u, saved.rfind("# Saved from the TEMPORA window", 0)) << saved;
    EXPECT_EQ("", showsHeadless("F5 Down Enter", "after-ctrl-s"));
}

// An installed lesson belongs to the package: Ctrl+S never writes beside it, even for a
// user (root here) who could. The program is a copy in PREFIX/bin, the lesson in
// PREFIX/share/tempora/lessons, as an install lays them out, and opened through a "..".
TEST_F(WindowActions, CtrlSNeverWritesIntoTheInstalledLessons) {
    const std::string prefix = workDir + "/prefix";
    const std::string installed = prefix + "/share/tempora/lessons";
    fs::create_directories(prefix + "/bin");
    fs::create_directories(installed);
    fs::copy_file(TEMPORA_BINARY, prefix + "/bin/tempora");
    const std::string source = std::string(TEMPORA_SOURCE_DIR) + "/lessons/2-base-process.lesson";
    fs::copy_file(source, installed + "/2-base-process.lesson");
    ProgramEnvironment environment = folders();
    environment.binary = prefix + "/bin/tempora";
    programArguments = {prefix + "/share/tempora/lessons/../lessons/2-base-process.lesson"};
    headlessOptions = {"--lesson", source};
    ASSERT_EQ("", startServer(1280, 800));
    ASSERT_EQ("", launch(environment));
    ASSERT_EQ("", type({"F5", "Enter", "Ctrl+S"}));
    std::vector<std::string> names = waitForFiles(server, documents, 1);
    EXPECT_EQ(std::vector<std::string>{"2-base-process-saved.lesson"}, names);
    EXPECT_EQ(std::vector<std::string>{"2-base-process.lesson"}, filesIn(installed));
    EXPECT_EQ("TEMPORA - saved ~/Dokumente/2-base-process-saved.lesson", windowTitle(server, window));
    EXPECT_NE(std::string::npos, readFile(documents + "/2-base-process-saved.lesson").find("mode manual"));
}

// A file's name may hold control bytes ("\x1b]0;...\x07" retitles a terminal): the title
// and the error lines show them escaped, as tempora-script does.
struct ControlBytesCase {
    const char* name;
    std::string folder, stem; // of the opened lesson, in the test's folder
    bool saved;               // Ctrl+S writes beside it; else every name is too long
};

const ControlBytesCase controlBytes[] = {
    {"InTheFolder", "pic\x1b]0;pwned\x07", "lesson", true},
    {"InALessonNameTooLongToSaveAs", "plain", "l\x1b[31m" + std::string(240, 'n'), false},
};

class WindowControlBytes : public WindowActions, public ::testing::WithParamInterface<ControlBytesCase> {};

bool holdsControlBytes(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F;
    });
}

TEST_P(WindowControlBytes, AreEscapedInTheTitleAndTheErrorLines) {
    const ControlBytesCase& c = GetParam();
    const std::string folder = workDir + "/" + c.folder;
    fs::create_directories(folder);
    const std::string lesson = folder + "/" + c.stem + ".lesson";
    fs::copy_file(std::string(TEMPORA_SOURCE_DIR) + "/lessons/1-one-cycle.lesson", lesson);
    programArguments = {lesson};
    headlessOptions = {"--lesson", lesson};
    ASSERT_EQ("", startServer(1280, 800));
    ASSERT_EQ("", launch(folders()));
    std::string title = windowTitle(server, window);
    EXPECT_FALSE(holdsControlBytes(title)) << title;
    if (c.stem.find('\x1b') != std::string::npos) {
        EXPECT_NE(std::string::npos, title.find("\\x1b")) << title;
    }
    ASSERT_EQ("", type({"Ctrl+S"}));
    for (int waited = 0; waited < PictureTimeoutMs && windowTitle(server, window) == title; waited += 25)
        pauseMs(server, 25);
    title = windowTitle(server, window);
    EXPECT_FALSE(holdsControlBytes(title)) << title;
    const std::string err = readFile(program.stderrPath);
    EXPECT_FALSE(holdsControlBytes(err.substr(0, err.empty() ? 0 : err.size() - 1))) << err;
    if (c.saved) {
        EXPECT_EQ(0u, title.rfind("TEMPORA - saved " + workDir + "/pic\\x1b]0;pwned\\x07/lesson-saved", 0)) << title;
        EXPECT_EQ("", err);
    } else {
        EXPECT_EQ(0u, title.rfind("TEMPORA - cannot write ", 0)) << title;
        EXPECT_NE(std::string::npos, err.find("tempora: cannot write " + documents + "/l\\x1b[31mnnn")) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(Names, WindowControlBytes, ::testing::ValuesIn(controlBytes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Faults shown where they are seen ------------------------------------------------------

std::string spyRecord(const std::string& workDir) { return readFile(workDir + "/message-box.txt"); }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A box's text with every line wrapped at a blank joined again: a row that begins with two
// blanks goes on the row before.
std::string unwrapped(const std::string& text) {
    std::string joined;
    for (const std::string& row : linesOf(text)) {
        if (row.rfind("  ", 0) == 0 && !joined.empty()) joined.back() = ' ', joined += row.substr(2) + "\n";
        else joined += row + "\n";
    }
    return joined;
}

// The lines of standard error without their "tempora: ".
std::string withoutProgramName(const std::string& err) {
    std::string lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        EXPECT_EQ(0u, line.rfind("tempora: ", 0)) << line;
        lines += line.substr(9) + "\n";
    }
    return lines;
}

// Standard error is a file here, as when the desktop starts the program: the lines go there
// and into a message box, and a refused lesson starts nothing.
TEST_F(WindowTest, RefusedLessonShowsItsLineInAMessageBox) {
    const std::string lesson = workDir + "/bad.lesson";
    std::ofstream(lesson) << "cycles 2\nquanta 3\ncycle 7: 1/3\n";
    ASSERT_EQ("", startServer());
    ProgramEnvironment e;
    e.display = server.name;
    e.arguments = {lesson};
    ASSERT_EQ("", startProgram(program, e, workDir));
    EXPECT_EQ(2, waitForExit(program, 20000));
    const std::string err = readFile(program.stderrPath);
    ASSERT_NE(std::string::npos, err.find("tempora: " + lesson + ":3: cycle 7")) << err;
    // SDL_MESSAGEBOX_ERROR, every line without the program's name, wrapped to the screen.
    const std::string record = spyRecord(workDir);
    ASSERT_EQ(0u, record.rfind("flags 16\ntitle TEMPORA\n", 0)) << record;
    EXPECT_EQ("flags 16\ntitle TEMPORA\n" + withoutProgramName(err) + "\n--\n", unwrapped(record));
}

TEST_F(WindowTest, WarnedLessonShowsItsLinesThenStarts) {
    const std::string lesson = std::string(TEMPORA_SOURCE_DIR) + "/lessons/5-uneven-table.lesson";
    programArguments = {lesson};
    headlessOptions = {"--lesson", lesson};
    ASSERT_EQ("", startServer());
    ASSERT_EQ("", launch());
    const std::string err = readFile(program.stderrPath);
    ASSERT_NE(std::string::npos, err.find("warning")) << err;
    // SDL_MESSAGEBOX_WARNING, shown before the window opened.
    EXPECT_EQ("flags 32\ntitle TEMPORA\n" + withoutProgramName(err) + "\n--\n", unwrapped(spyRecord(workDir)));
}

// At a terminal the lines are seen there: no box.
TEST_F(WindowTest, RefusedLessonAtATerminalShowsNoMessageBox) {
    const std::string lesson = workDir + "/bad.lesson";
    std::ofstream(lesson) << "cycle 7: 1/3\n";
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(0, grantpt(master));
    ASSERT_EQ(0, unlockpt(master));
    const std::string terminal = ptsname(master);
    const std::string spy = workDir + "/message-box.txt";
    const std::string libraries = spyLibraryPath();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int fd = open(terminal.c_str(), O_RDWR);
        if (fd < 0 || dup2(fd, 2) < 0) _exit(126);
        setenv("LD_LIBRARY_PATH", libraries.c_str(), 1);
        setenv("LD_PRELOAD", TEMPORA_MESSAGE_BOX_SPY, 1);
        setenv("TEMPORA_MESSAGE_BOX_SPY", spy.c_str(), 1);
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
        unsetenv("DISPLAY");
        execl(TEMPORA_BINARY, TEMPORA_BINARY, lesson.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    char text[512] = {};
    ssize_t n = read(master, text, sizeof text - 1);
    close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_GT(n, 0);
    EXPECT_NE(nullptr, std::strstr(text, ":1: cycle 7")) << text;
    EXPECT_EQ("", spyRecord(workDir));
}

// ---- The message box on the screen -----------------------------------------------------------

// Lessons whose faults make a box that SDL would make larger than the screen.
struct LongBoxCase {
    const char* name;
    int faults;        // lines "cycle 7: 1/3", each a fault
    int folderLength;  // a folder of this long a name, in every fault's line
};

const LongBoxCase longBoxes[] = {
    {"FiftyFaults", 50, 0},
    {"ThreeThousandFaults", 3000, 0},
    {"LinesLongerThanTheScreen", 3, 200},
};

// Writes the lesson into the test's folder; returns its path.
std::string faultyLesson(const std::string& workDir, const LongBoxCase& c) {
    std::string folder = workDir;
    if (c.folderLength) folder += "/" + std::string(static_cast<std::size_t>(c.folderLength), 'f');
    fs::create_directories(folder);
    const std::string lesson = folder + "/faults.lesson";
    std::ofstream out(lesson);
    out << "cycles 2\nquanta 3\n";
    for (int i = 0; i < c.faults; ++i) out << "cycle 7: 1/3\n";
    return lesson;
}

class WindowLongMessageBox : public WindowTest, public ::testing::WithParamInterface<LongBoxCase> {};

// SDL's own box under openbox on a projector's screen: wholly on it, frame and OK button
// included, and Return closes it; then the refused lesson ends the program.
TEST_P(WindowLongMessageBox, StandsOnTheScreenAndReturnClosesIt) {
    ASSERT_EQ("", startServer(1280, 800));
    ASSERT_EQ("", startOpenbox(server, workDir));
    ProgramEnvironment e;
    e.display = server.name;
    e.arguments = {faultyLesson(workDir, GetParam())};
    e.messageBoxSpy = false;
    ASSERT_EQ("", startProgram(program, e, workDir));
    XWindow box = findProgramWindow(server, PictureTimeoutMs, true);
    ASSERT_NE(0u, box) << "no message box: " << readFile(program.stderrPath);
    const WindowGeometry outer = frameGeometry(server, box);
    EXPECT_GE(outer.x, 0);
    EXPECT_GE(outer.y, 0);
    EXPECT_LE(outer.x + outer.width, 1280);
    EXPECT_LE(outer.y + outer.height, 800);
    EXPECT_TRUE(isRunning(program));
    focusWindow(server, box);
    ASSERT_EQ("", type({"Enter"}));
    EXPECT_EQ(2, waitForExit(program, PictureTimeoutMs)) << "Return did not close the box";
}

INSTANTIATE_TEST_SUITE_P(Lessons, WindowLongMessageBox, ::testing::ValuesIn(longBoxes),
                         [](const auto& info) { return std::string(info.param.name); });

// SDL shows the box from a process of its own: it goes with the program, whatever ends it.
TEST_F(WindowTest, MessageBoxEndsWithTheProgram) {
    ASSERT_EQ("", startServer(1280, 800));
    ProgramEnvironment e;
    e.display = server.name;
    e.arguments = {faultyLesson(workDir, longBoxes[0])};
    e.messageBoxSpy = false;
    ASSERT_EQ("", startProgram(program, e, workDir));
    ASSERT_NE(0u, findProgramWindow(server, PictureTimeoutMs, true)) << readFile(program.stderrPath);
    const pid_t shown = program.pid;
    std::string children;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(shown) + "/task"))
        children += readFile(task.path().string() + "/children");
    kill(shown, SIGTERM);
    EXPECT_EQ(-2 - SIGTERM, waitForExit(program, PictureTimeoutMs));
    // Its window goes, and every process the program started.
    XWindow left = 1;
    for (int waited = 0; left && waited < PictureTimeoutMs; waited += 50) {
        left = findProgramWindow(server, 0, true);
        if (left) pauseMs(server, 50);
    }
    EXPECT_EQ(0u, left) << "the box is still on the screen";
    std::istringstream pids(children);
    for (pid_t child; pids >> child;) {
        const std::string stat = readFile("/proc/" + std::to_string(child) + "/stat");
        const std::size_t close = stat.rfind(')');
        const bool gone = close == std::string::npos || stat.compare(close + 2, 1, "Z") == 0;
        EXPECT_TRUE(gone) << "process " << child << " still runs";
    }
}

// What the box was handed: the first lines as standard error has them, then how many more.
// A lesson of 1 MiB of faults is no larger a box.
struct BoxTextCase {
    const char* name;
    std::string lessonText;
};

const BoxTextCase boxTexts[] = {
    {"FiftyFaults", [] {
         std::string t = "cycles 2\nquanta 3\n";
         for (int i = 0; i < 50; ++i) t += "cycle 7: 1/3\n";
         return t;
     }()},
    {"OneMebibyteOfFaults", [] {
         std::string t;
         while (t.size() + 2 <= 1024 * 1024) t += "x\n";
         return t;
     }()},
};

class WindowMessageBoxText : public WindowTest, public ::testing::WithParamInterface<BoxTextCase> {};

TEST_P(WindowMessageBoxText, ShowsTheFirstLinesAndHowManyMore) {
    const std::string lesson = workDir + "/faults.lesson";
    std::ofstream(lesson, std::ios::binary) << GetParam().lessonText;
    ASSERT_EQ("", startServer(1280, 800));
    ProgramEnvironment e;
    e.display = server.name;
    e.arguments = {lesson};
    ASSERT_EQ("", startProgram(program, e, workDir));
    EXPECT_EQ(2, waitForExit(program, PictureTimeoutMs));
    const std::vector<std::string> all = linesOf(withoutProgramName(readFile(program.stderrPath)));
    const std::string record = spyRecord(workDir);
    const std::string head = "flags 16\ntitle TEMPORA\n";
    ASSERT_EQ(0u, record.rfind(head, 0)) << record.substr(0, 200);
    const std::string text = record.substr(head.size(), record.size() - head.size() - std::string("\n--\n").size());
    EXPECT_LE(linesOf(text).size(), 20u) << "more rows than a box on this screen shows";
    std::vector<std::string> shown = linesOf(unwrapped(text));
    ASSERT_GE(shown.size(), 2u);
    ASSERT_LT(shown.size(), all.size());
    EXPECT_EQ("and " + std::to_string(all.size() - (shown.size() - 1)) + " more", shown.back());
    shown.pop_back();
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(shown.size())), shown);
}

INSTANTIATE_TEST_SUITE_P(Lessons, WindowMessageBoxText, ::testing::ValuesIn(boxTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// No lesson, no box; the graphics error stays its one line.
TEST_F(WindowTest, GraphicsErrorShowsNoMessageBox) {
    ProgramEnvironment e; // no display
    e.arguments = {std::string(TEMPORA_SOURCE_DIR) + "/lessons/1-one-cycle.lesson"};
    ASSERT_EQ("", startProgram(program, e, workDir));
    EXPECT_EQ(1, waitForExit(program, 20000));
    EXPECT_EQ("Graphics error:Graphics hardware not detected\n", readFile(program.stderrPath));
    EXPECT_EQ("", spyRecord(workDir));
}

// Pause (F9, and the Pause key) holds an automatic Run between two steps of its animation,
// says so in the title, and lets it go on where it stood: the Run then ends as it ends
// without a pause, and neither key reaches the program.
TEST_F(WindowActions, PauseHoldsTheRunAndLetsItGoOn) {
    ASSERT_EQ("", startServer(1280, 800));
    ASSERT_EQ("", launch());
    const std::vector<std::string> run = {"F5", "Down", "Enter", "F2", "Down", "Down", "Down",
                                          "Down", "Down", "Down", "Enter"};
    ASSERT_EQ("", type(run));
    ASSERT_EQ("", showsHeadless(joined(run), "the Run screen"));
    // Each Run reopened from the menu, which keeps its row: the second one ends as the first.
    std::string keys = joined(run);
    for (const char* key : {"F9", "Pause"}) {
        SCOPED_TRACE(key);
        ASSERT_EQ("", type({"Space", key}));
        EXPECT_EQ("TEMPORA - paused", titleAfter(server, window, "TEMPORA - paused", 5000));
        // The quantum's animation changes its picture every second: held, it does not.
        sleepMs(300);
        const Picture held = grabWindow(server, window);
        sleepMs(2500);
        const Picture still = grabWindow(server, window);
        EXPECT_TRUE(held.rgb == still.rgb) << "the picture moved while paused";
        ASSERT_EQ("", type({key}));
        EXPECT_EQ("TEMPORA", titleAfter(server, window, "TEMPORA", 5000));
        // The one quantum runs to its end as without the pause; Esc closes the Run screen.
        keys += " Space wait 4000";
        EXPECT_EQ("", showsHeadless(keys, "the Run at its end"));
        // The label's first blink shows the end's picture too: Esc only once it is over.
        sleepMs(1000);
        ASSERT_EQ("", type({"Esc", "F2", "Enter"}));
        keys += " Esc F2 Enter";
        ASSERT_EQ("", showsHeadless(keys, "the Run screen again"));
    }
}

} // namespace
} // namespace tempora
