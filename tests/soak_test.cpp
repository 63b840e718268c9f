// A few hundred random sessions of keys and pauses: no broken invariant anywhere, and the
// user's way out always ends the program through Exit.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/fuzz_session.h"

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

} // namespace
} // namespace tempora::test
