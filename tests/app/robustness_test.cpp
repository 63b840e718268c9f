// What a user can do to the program from outside its screens: floods of keys, a graphics
// start that fails, and a program that must leave the user's files alone.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/scenario.h"
#include "support/screen_reader.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

TEST(Robustness, FloodOfKeysTypedAheadArrivesWholeAndInOrder) {
    // 10,000 keys at one moment: the driver keeps what the queue cannot hold and types it
    // as the queue empties, so every key arrives, in order.
    std::string script = "F2";
    for (int i = 0; i < 9999; ++i) script += " Down";
    script += " wait 10 state flood.json Esc";
    Scenario sc = runScenario(script);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    // F2 opened Comenzi and the 9,999 Downs behind it moved 9,999 rows: 9,999 mod 8 = 7.
    EXPECT_EQ(sc.state("flood.json").menu.menuSelection[0], 7);
    EXPECT_EQ(sc.state("flood.json").menu.activeMenu, 0);
}

TEST(Robustness, FailedGraphicsStartWritesOneLineAndDrawsNothing) {
    // Every code with a text of its own, and codes without one (their texts are checked with
    // the graphics operations).
    for (int code : {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14, -18, -15, -999, 7}) {
        resetGraphicsState(); // a blank screen, so that any drawing would show
        Scenario sc = runScenario("", code);
        EXPECT_EQ(sc.result.status, 1) << code;
        EXPECT_EQ(sc.result.console, "Graphics error:" + graphicsErrorText(code) + "\n") << code;
        EXPECT_TRUE(isFilled(sc.finalScreen, 0, 0, 639, 479, 0)) << code;
        // Start-up stopped before the defaults: the model was never reset.
        EXPECT_EQ(sc.finalState.model.cycleCount, 0) << code;
    }
}

// Runs a program in a fresh working folder and home; returns its exit status.
int runIn(const fs::path& dir, const std::string& command, std::string& errorOutput) {
    std::string full = "cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                       "-u SDL_VIDEODRIVER HOME='" + dir.string() + "' " + command +
                       " 2>'" + (dir.parent_path() / "stderr.txt").string() + "'";
    int status = std::system(full.c_str());
    std::ifstream in(dir.parent_path() / "stderr.txt");
    std::stringstream text;
    text << in.rdbuf();
    errorOutput = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FreshFolder : public ::testing::Test {
protected:
    void SetUp() override {
        work = root / "work";
        fs::create_directory(work);
    }
    std::size_t filesIn(const fs::path& dir) {
        std::size_t n = 0;
        for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) ++n;
        return n;
    }
    TempDir tmp;
    const fs::path root = tmp.path;
    fs::path work;
};

TEST_F(FreshFolder, ScriptedSessionWritesNoFileOfItsOwn) {
    std::ofstream(root / "session.txt")
        << "F2 Enter 3 Enter  F2 Down Down Down Down Enter 5 Enter Esc\n"
           "F5 Down Enter  F2 Down Down Down Down Down Down Enter Space wait 20000 Esc\n"
           "F1 Enter Esc  F2 Down Enter\n"; // Run was row 6: Down is Exit
    std::string err;
    EXPECT_EQ(runIn(work, "'" TEMPORA_SCRIPT_BINARY "' ../session.txt", err), 0) << err;
    EXPECT_EQ(filesIn(work), 0u);
}

TEST_F(FreshFolder, WindowProgramWithoutDisplayPrintsOneLineAndLeavesNoFile) {
    std::string err;
    EXPECT_EQ(runIn(work, "'" TEMPORA_BINARY "'", err), 1) << "a failed start is not a success";
    EXPECT_EQ(err, "Graphics error:Graphics hardware not detected\n");
    EXPECT_EQ(filesIn(work), 0u);
}

} // namespace
} // namespace tempora::test
