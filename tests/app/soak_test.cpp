// A few hundred random sessions of keys and pauses: no broken invariant anywhere, and the
// user's way out always ends the program through Exit.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/fuzz_session.h"
#include "support/lesson_reader_check.h"
#include "support/script_reader_check.h"

namespace tempora::test {
namespace {

constexpr int SessionsPerShard = 50;

class Soak : public ::testing::TestWithParam<int> {};

// Shards, so that the sessions run in parallel under ctest.
TEST_P(Soak, RandomKeySessionsKeepEveryRuleAndLeaveThroughExit) {
    std::mt19937 random(20261220u + static_cast<unsigned>(GetParam()));
    std::uniform_int_distribution<int> length(5, 160);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int session = 0; session < SessionsPerShard; ++session) {
        std::vector<std::uint8_t> input(static_cast<std::size_t>(length(random)));
        for (std::uint8_t& b : input) b = static_cast<std::uint8_t>(byte(random));
        FuzzReport r = runFuzzSession(input.data(), input.size());
        ASSERT_TRUE(r.ok) << "session " << session << ": " << r.failure << "\nreplay:\n"
                          << fuzzInputAsScript(input.data(), input.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, Soak, ::testing::Range(0, 6));

// The script reader's fuzz check on seeded scripts: pieces of the language, blanks, line
// ends, comments and stray bytes, some words far too long.
TEST(ScriptReaderSoak, RandomScriptsKeepEveryRule) {
    const char* const pieces[] = {"F2", "Esc", "Enter", "wait", "100", "shot", "a.png", "state",
                                  "b.json", "Ctrl+C", "Alt+9", "#", " ", "\t", "\n", "\r\n",
                                  "\xEF\xBB\xBF", "../x.png", "wait 999999999", "F13", "\x1b"};
    std::mt19937 random(20261221u);
    std::uniform_int_distribution<int> count(0, 80), piece(0, std::size(pieces) - 1), byte(0, 255),
        odds(0, 99);
    for (int session = 0; session < 2000; ++session) {
        std::string script;
        for (int n = count(random); n > 0; --n) {
            const int o = odds(random);
            if (o < 5)
                script += static_cast<char>(byte(random));
            else if (o < 6)
                script += std::string(static_cast<std::size_t>(200 + byte(random)), 'x');
            else
                script += pieces[piece(random)];
            if (odds(random) < 60) script += ' ';
        }
        const std::string failure =
            checkScriptReader(reinterpret_cast<const std::uint8_t*>(script.data()), script.size());
        ASSERT_EQ(failure, "") << "script " << session << ":\n" << script;
    }
}

// The lesson reader's fuzz check on seeded lesson files: lines of its keywords (English and
// Romanian) with small numbers, some out of range, some slots without a process or quanta,
// requests, stray bytes, and every kind of line end.
std::string randomLesson(std::mt19937& random) {
    std::uniform_int_distribution<int> lines(0, 9), kind(0, 8), small(0, 12), process(0, 11),
        slots(0, 6), odds(0, 99), byte(0, 255);
    const auto number = [&] { return std::to_string(odds(random) < 3 ? 100000 : small(random)); };
    std::string text = odds(random) < 10 ? "\xEF\xBB\xBF" : "";
    for (int n = lines(random); n > 0; --n) {
        switch (kind(random)) {
        case 0: text += (odds(random) < 30 ? "cicluri " : "cycles ") + number(); break;
        case 1: text += (odds(random) < 30 ? "cuante " : "quanta ") + number(); break;
        case 2:
            text += "cycle " + std::to_string(small(random) % 4) + ":";
            for (int k = slots(random); k > 0; --k) {
                const int p = process(random);
                text += " " + (p == 0 ? std::string("-") : std::to_string(p)) + "/" +
                        std::to_string(small(random) % 4);
            }
            break;
        case 3:
        case 4:
            text += kind(random) % 2 ? "repaus" : "priority";
            for (int k = slots(random); k > 0; --k) text += " " + std::to_string(process(random));
            break;
        case 5: text += odds(random) < 50 ? "mode automatic" : "mode manual"; break;
        case 6: text += "# a comment"; break;
        case 7:
            text += odds(random) < 30 ? "primitiva " : "request ";
            text += std::to_string(small(random) % 6) + "." + std::to_string(small(random) % 10) + " " +
                    std::to_string(process(random)) + " " + std::to_string(small(random) % 6) + " " +
                    std::to_string(process(random));
            break;
        default: break;
        }
        if (odds(random) < 5) text += static_cast<char>(byte(random));
        const int end = odds(random);
        text += end < 10 ? "\r\n" : end < 15 ? "\r" : "\n";
    }
    return text;
}

TEST(LessonReaderSoak, RandomLessonsKeepEveryRule) {
    std::mt19937 random(20261222u);
    for (int session = 0; session < 2000; ++session) {
        const std::string lesson = randomLesson(random);
        const std::string failure =
            checkLessonReader(reinterpret_cast<const std::uint8_t*>(lesson.data()), lesson.size());
        ASSERT_EQ(failure, "") << "lesson " << session << ":\n" << lesson;
    }
}

} // namespace
} // namespace tempora::test
