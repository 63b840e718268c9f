// A check of the script reader on any bytes: shared by the fuzz target and the soak test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tempora::test {

// Reads the bytes as a script from memory, again after a rewind, and through a pipe, and
// checks that the three readings agree, that every word and message keeps its bounds
// (length, printable message, line numbers) and that a script that reads without error
// reads the same when its words are written out again. Returns the first broken rule, or
// an empty text.
std::string checkScriptReader(const std::uint8_t* data, std::size_t size);

} // namespace tempora::test
