// Any bytes are keys and pauses for the whole program; a broken rule aborts with the
// session as a script of the script driver, to replay with tempora-script.
#include <cstdio>
#include <cstdlib>

#include "support/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 600) return -1; // longer inputs add time, not new states
    tempora::test::FuzzReport r = tempora::test::runFuzzSession(data, size);
    if (!r.ok) {
        std::fprintf(stderr, "broken rule %s\nscript:\n%s", r.failure.c_str(),
                     tempora::test::fuzzInputAsScript(data, size).c_str());
        std::abort();
    }
    return 0;
}
