// A check of the lesson reader on any bytes: shared by the fuzz target and the soak test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tempora::test {

// Reads the bytes as a lesson file and checks that a refusal or a warning is one printable
// line naming the file and its line, and that an accepted lesson, applied to a fresh
// model and written out again, reads back to the same configuration. Returns the first
// broken rule, or an empty text.
std::string checkLessonReader(const std::uint8_t* data, std::size_t size);

} // namespace tempora::test
