// A robustness session: bytes become keys and pauses typed into the headless program; every
// poll checks the invariants of the model, and the main loop's polls the drawing state; at
// the end a user's way out (ESC until the main loop, then Comenzi, down to Exit, Enter) must
// end the program within bounded virtual time. Shared by the soak test and the fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tempora::test {

struct FuzzReport {
    bool ok = true;
    std::string failure;         // the first broken rule, with the virtual time
    std::uint64_t timeMs = 0;    // virtual time at the end
    std::size_t keysTyped = 0;   // keys of the input, before the way out
    bool endedByExit = false;    // the Exit command ended the program
};

FuzzReport runFuzzSession(const std::uint8_t* data, std::size_t size);

// The keys and pauses the bytes stand for, as a script of the script driver (for
// reproducing a failure with tempora-script).
std::string fuzzInputAsScript(const std::uint8_t* data, std::size_t size);

} // namespace tempora::test
