/*
 * Gives a running test a folder of its own and reads back whole files, byte for byte.
 */
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace tempora::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // This is null outside a running test, so a TempDir must be made inside one.
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // Parameterised names hold '/'; the process id keeps the two builds' runs apart.
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
        if (c == '/') c = '-';
    path = fs::temp_directory_path() / ("tempora-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace tempora::test
