// A few hundred random sessions of keys and pauses: no broken invariant anywhere, and the
// user's way out always ends the program through Exit.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/fuzz_session.h"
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

} // namespace
} // namespace tempora::test
