// The compose table the window program lets libX11 read: the user's own when it is a
// regular file, else none, since anything else may have no end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sdl/sdl_x11.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

TEST(ComposeFile, TheUsersOwnOnlyWhenItIsARegularFile) {
#if TEMPORA_X11
    TempDir dir;
    const std::string table = (dir.path / "compose").string();
    std::ofstream(table) << "<dead_acute> <space> : \"'\"\n";
    const std::string fifo = (dir.path / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(table, dir.path / "link");
    const std::string link = (dir.path / "link").string(), folder = dir.path.string(),
                      missing = (dir.path / "missing").string();
    const struct {
        const char* name;
        const char* setting;
        const char* used;
    } cases[] = {
        {"unset", nullptr, "/dev/null"},
        {"a regular file", table.c_str(), table.c_str()},
        {"a link to a regular file", link.c_str(), link.c_str()},
        {"a device without end", "/dev/zero", "/dev/null"},
        {"a FIFO", fifo.c_str(), "/dev/null"},
        {"a folder", folder.c_str(), "/dev/null"},
        {"a missing file", missing.c_str(), "/dev/null"},
        {"empty", "", "/dev/null"},
    };
    for (const auto& c : cases) EXPECT_STREQ(composeFileFor(c.setting), c.used) << c.name;
#else
    GTEST_SKIP() << "built without the backend's X11 calls";
#endif
}

} // namespace
} // namespace tempora::test
