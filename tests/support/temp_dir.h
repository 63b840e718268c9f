// Files for the tests that write them: a folder of each test's own, and a file read whole.
#pragma once

#include <filesystem>
#include <string>

namespace tempora::test {

// A new empty folder named after the running test, removed at the end of the scope.
struct TempDir {
    std::filesystem::path path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& p);

} // namespace tempora::test
