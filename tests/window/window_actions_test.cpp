// What the window does around the program: the picture as large as the screen fits (on
// a projector's 1280x800 and a laptop's 1366x768), F12 and Ctrl+S writing their files into
// the user's folders under new names without the program seeing the keys, the title, and
// a lesson's faults in a message box when there is no terminal.
#include <fcntl.h>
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
    std::string error;
    headless(joined(keys) + " save by-script.lesson", 0, error);
    ASSERT_EQ("", error);
    std::string byScript;
    for (const auto& e : fs::recursive_directory_iterator(workDir))
        if (e.path().filename() == "by-script.lesson") byScript = readFile(e.path().string());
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

// ---- Faults shown where they are seen ------------------------------------------------------

std::string spyRecord(const std::string& workDir) { return readFile(workDir + "/message-box.txt"); }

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
    // SDL_MESSAGEBOX_ERROR, every line without the program's name.
    EXPECT_EQ("flags 16\ntitle TEMPORA\n" + withoutProgramName(err) + "\n--\n", spyRecord(workDir));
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
    EXPECT_EQ("flags 32\ntitle TEMPORA\n" + withoutProgramName(err) + "\n--\n", spyRecord(workDir));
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

// No lesson, no box; the graphics error stays its one line.
TEST_F(WindowTest, GraphicsErrorShowsNoMessageBox) {
    ProgramEnvironment e; // no display
    e.arguments = {std::string(TEMPORA_SOURCE_DIR) + "/lessons/1-one-cycle.lesson"};
    ASSERT_EQ("", startProgram(program, e, workDir));
    EXPECT_EQ(1, waitForExit(program, 20000));
    EXPECT_EQ("Graphics error:Graphics hardware not detected\n", readFile(program.stderrPath));
    EXPECT_EQ("", spyRecord(workDir));
}

} // namespace
} // namespace tempora
