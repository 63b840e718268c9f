// The checks the window's and the page's key tests share: a translation against the codes
// it should give, and against the script words' codes for the same key.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/key_queue.h"

namespace tempora::test {

// charCode -1: the key queues nothing.
inline void expectKey(const std::optional<PcKey>& got, int charCode, int scanCode, const std::string& what) {
    if (charCode < 0) {
        EXPECT_FALSE(got.has_value()) << what;
        return;
    }
    if (!got) {
        ADD_FAILURE() << what << ": queues nothing";
        return;
    }
    EXPECT_EQ(got->charCode, charCode) << what;
    EXPECT_EQ(got->scanCode, scanCode) << what;
}

// Both queue a key, and the same one.
inline void expectSameKey(const std::optional<PcKey>& got, const std::optional<PcKey>& script,
                          const std::string& what) {
    if (!got || !script) {
        ADD_FAILURE() << what << ": " << (got ? "the script word" : "the key") << " queues nothing";
        return;
    }
    EXPECT_EQ(got->charCode, script->charCode) << what;
    EXPECT_EQ(got->scanCode, script->scanCode) << what;
}

} // namespace tempora::test
