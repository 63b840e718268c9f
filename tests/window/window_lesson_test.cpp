// `tempora LESSON` opens the window with the lesson: the displays and the Run screen show
// what tempora-script --lesson shows for the same keys.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "window_fixture.h"

namespace tempora {
namespace {

class WindowLesson : public WindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WindowLesson, ShowsWhatTheHeadlessProgramShowsWithIt) {
    const std::string lesson = std::string(TEMPORA_SOURCE_DIR) + "/lessons/" + GetParam();
    ASSERT_TRUE(std::filesystem::exists(lesson)) << lesson;
    programArguments = {lesson};
    headlessOptions = {"--lesson", lesson};
    ASSERT_EQ("", startServer());
    ASSERT_EQ("", launch());
    // The activation table, then the state display, then the Run screen before its Space.
    const std::vector<std::string> table = {"F2", "Down", "Down", "Down", "Enter"};
    const std::vector<std::string> state = concat(table, {"Esc", "F2", "Up", "Enter"});
    const std::vector<std::string> run = concat(state, {"Esc", "F2", "Down", "Down", "Down", "Down", "Enter"});
    ASSERT_EQ("", type(table));
    EXPECT_EQ("", showsHeadless(joined(table), "activation table"));
    ASSERT_EQ("", type({"Esc", "F2", "Up", "Enter"}));
    EXPECT_EQ("", showsHeadless(joined(state), "state display"));
    ASSERT_EQ("", type({"Esc", "F2", "Down", "Down", "Down", "Down", "Enter"}));
    EXPECT_EQ("", showsHeadless(joined(run), "Run screen"));
    EXPECT_TRUE(isRunning(program));
}

// A lesson from a pipe (tempora <(...)) and one in a file named with a teacher's letters:
// the title is the lesson's own, its letters as written.
TEST_F(WindowTest, TheTitleNamesALessonFromAPipeOrWithLetters) {
    ASSERT_EQ("", startServer());
    const std::string fifo = workDir + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(fifo) << "# Lec\xC8\x9Bia 8: procesul de baz\xC4\x83\ncycles 2\n"; });
    programArguments = {fifo};
    headlessOptions = {"--lesson", std::string(TEMPORA_SOURCE_DIR) + "/lessons/4-three-cycles.lesson"};
    const std::string started = launch();
    writer.join();
    EXPECT_EQ("TEMPORA - Lec\xC8\x9Bia 8: procesul de baz\xC4\x83", windowTitle(server, window)) << started;
}

INSTANTIATE_TEST_SUITE_P(Lessons, WindowLesson,
                         ::testing::Values("1-one-cycle.lesson", "2-base-process.lesson", "3-repaus.lesson",
                                           "4-three-cycles.lesson", "5-uneven-table.lesson"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::string out;
                             for (char c : name.substr(0, name.find('.')))
                                 if (std::isalnum(static_cast<unsigned char>(c))) out += c;
                             return "Lesson" + out;
                         });

} // namespace
} // namespace tempora
