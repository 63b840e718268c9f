// One X server and one `tempora` window per test, and the headless pictures to hold
// the window against.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "x_session.h"

namespace tempora {

// Real time: the Run's pauses are 1000 ms per phase and machines under a parallel test
// run are slow, so pictures are waited for with a generous bound.
constexpr int PictureTimeoutMs = 20000;

// The automatic Run of the start-up configuration: Mod de lucru -> Automat, then
// Comenzi -> Run and Space. It runs one quantum, in about 3.4 s.
inline const std::vector<std::string> automaticRunKeys = {"F5", "Down", "Enter", "F2",   "Down", "Down", "Down",
                                                          "Down", "Down", "Down", "Enter", "Space"};

inline std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += w + " ";
    return text;
}

inline std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class WindowTest : public ::testing::Test {
protected:
    XServer server;
    ProgramProcess program;
    XWindow window = 0;
    std::string workDir;
    // The command line of the window program after its name, and the options that give
    // tempora-script the same start (a lesson, a speed).
    std::vector<std::string> programArguments;
    std::vector<std::string> headlessOptions;

    void SetUp() override { workDir = makeWorkDir(); }

    void TearDown() override {
        killProgram(program);
        stopXServer(server);
        removeWorkDir(workDir);
    }

    std::string startServer(int width = 1280, int height = 1024, int depth = 24) {
        if (workDir.empty()) return "no temporary directory";
        return startXServer(server, width, height, workDir, depth);
    }

    // Starts the program on the server and waits for its start-up picture, so that the
    // window has the keyboard before a test types.
    std::string launch(ProgramEnvironment environment = {}) {
        environment.display = server.name;
        environment.arguments = programArguments;
        if (std::string e = startProgram(program, environment, workDir); !e.empty()) return e;
        window = findProgramWindow(server, PictureTimeoutMs);
        if (!window) return "no window titled TEMPORA; the program wrote: " + readFile(program.stderrPath);
        focusWindow(server, window);
        return showsHeadless("", "start-up");
    }

    // Where a failing comparison leaves the two pictures: the test's working directory.
    std::string failurePng(const std::string& what) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name() + "-" + what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
        return (std::filesystem::current_path() / ("window-" + name + ".png")).string();
    }

    // The window shows what tempora-script shows after these script words and waitMs of
    // virtual time. A little more time always passes: the first idle poll can come before
    // the pass that draws what a key left owing (the F-key legend, a carried menu).
    std::string showsHeadless(const std::string& scriptWords, const std::string& what, int waitMs = 0) {
        std::string error;
        std::vector<Picture> expected = headless(scriptWords, waitMs, error);
        if (!error.empty()) return "headless: " + error;
        return shows(expected, what);
    }

    std::vector<Picture> headless(const std::string& scriptWords, int waitMs, std::string& error) {
        std::string script = scriptWords + " wait " + std::to_string(waitMs + 100) + " shot picture.png";
        return headlessPictures(script, workDir, error, headlessOptions);
    }

    // The window shows one of the pictures a blink alternates between after the words.
    std::string showsHeadlessPhases(const std::string& scriptWords, const std::string& what) {
        std::string error;
        std::vector<Picture> expected = headlessPhases(scriptWords, 400, workDir, error);
        if (!error.empty()) return "headless: " + error;
        return shows(expected, what);
    }

    std::string shows(const std::vector<Picture>& expected, const std::string& what) {
        std::string difference = waitForPicture(server, window, expected, PictureTimeoutMs, failurePng(what),
                                                wholePixels());
        return difference.empty() ? std::string() : what + ": " + difference;
    }

    std::string type(const std::vector<std::string>& words) { return typeKeys(server, words); }

    // The program was started to show whole scales only.
    bool wholePixels() const {
        return std::find(programArguments.begin(), programArguments.end(), "--whole-pixels") != programArguments.end();
    }
};

} // namespace tempora
