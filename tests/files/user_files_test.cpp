// The window's files for its user: the user's folders as user-dirs.dirs names them (shell's
// double quotes, escapes included), and new files written whole under the first free name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "files/user_files.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

class UserFiles : public ::testing::Test {
protected:
    TempDir tmp;
    const fs::path home = tmp.path;

    void SetUp() override {
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_PICTURES_DIR");
        ::unsetenv("XDG_DOCUMENTS_DIR");
        fs::create_directories(home / ".config");
    }
    void userDirs(const std::string& text) { std::ofstream(home / ".config/user-dirs.dirs") << text; }
};

// What xdg-user-dirs writes, and what a shell reads out of double quotes: \" is a quote,
// \\ a backslash, \$ a dollar.
TEST_F(UserFiles, UserDirsValuesAreReadAsTheShellQuotesThem) {
    const struct {
        const char* line;   // the value as user-dirs.dirs has it
        const char* folder; // under home; nullptr: home itself (no such value)
    } cases[] = {
        {R"("$HOME/Bilder")", "Bilder"},
        {R"("$HOME/My \"Best\" Pictures")", "My \"Best\" Pictures"},
        {R"("$HOME/back\\slash")", "back\\slash"},
        {R"("$HOME/cost \$5")", "cost $5"},
        {R"("$HOME/a\"b" # a comment)", "a\"b"},
        {R"("$HOME/unclosed)", nullptr},
        {R"(relative/path)", nullptr},
        {R"("$HOMEless")", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.folder) fs::create_directories(home / c.folder);
        userDirs(std::string("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=") +
                 c.line + "\n");
        EXPECT_EQ(userFolder("PICTURES"), c.folder ? (home / c.folder).string() : home.string());
    }
    // An absolute path, and the last line of a key holding.
    fs::create_directories(home / "elsewhere \"q\"");
    userDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n  XDG_PICTURES_DIR=\"" + home.string() + "/elsewhere \\\"q\\\"\"\n");
    EXPECT_EQ(userFolder("PICTURES"), (home / "elsewhere \"q\"").string());
}

// Through the one whole-file writer: no file replaced, the next number taken, no temporary
// name left.
TEST_F(UserFiles, NewFilesTakeTheFirstFreeNameAndReplaceNone) {
    std::ofstream(home / "p.png") << "keep";
    std::ofstream(home / "p-2.png") << "keep too";
    std::string path, error;
    ASSERT_TRUE(writeNewFile(home.string(), "p", "png", "new", path, error)) << error;
    EXPECT_EQ(path, (home / "p-3.png").string());
    ASSERT_TRUE(writeNewFile(home.string(), "q", "lesson", "first", path, error)) << error;
    EXPECT_EQ(path, (home / "q.lesson").string());
    std::ifstream in(home / "p-3.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    std::ifstream kept(home / "p.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
    int files = 0;
    for (const auto& e : fs::directory_iterator(home)) files += e.is_regular_file();
    EXPECT_EQ(files, 4);
    EXPECT_FALSE(writeNewFile((home / "missing").string(), "p", "png", "x", path, error));
    EXPECT_EQ(error.rfind("cannot write " + (home / "missing/p.png").string() + ": ", 0), 0u) << error;
}

} // namespace
} // namespace tempora::test
