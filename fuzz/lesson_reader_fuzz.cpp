// Any bytes as a lesson file for the lesson reader: a broken rule aborts with the rule, and
// libFuzzer keeps the input that broke it.
#include <cstdio>
#include <cstdlib>

#include "support/lesson_reader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = tempora::test::checkLessonReader(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "broken rule: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
