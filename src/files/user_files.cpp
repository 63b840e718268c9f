#include "files/user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "files/output_file.h"
#include "text/printable.h"

namespace tempora {

namespace {

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool isFolder(const std::string& path) {
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The value of XDG_<KIND>_DIR in user-dirs.dirs: "$HOME/Pictures" or "/abs/path", quoted.
std::string fromUserDirs(const std::string& kind, const std::string& home) {
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = home.empty() ? "" : home + "/.config";
    if (config.empty()) return {};
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string key = "XDG_" + kind + "_DIR=";
    std::string line, found;
    while (std::getline(in, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        if (value.size() < 2 || value.front() != '"') continue;
        std::size_t close = value.find('"', 1);
        if (close == std::string::npos) continue;
        value = value.substr(1, close - 1);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        else if (value.empty() || value[0] != '/') continue;
        found = value; // the last line of the key holds
    }
    return found;
}

bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Gives the temporary file the name, unless a file has it: 0, EEXIST, or another errno.
int giveNameOnce(const std::string& temp, const std::string& name) {
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a second link is refused when the name is taken.
    if (link(temp.c_str(), name.c_str()) != 0) return errno;
    unlink(temp.c_str());
    return 0;
}

} // namespace

std::string userFolder(const std::string& kind) {
    const std::string home = environment("HOME");
    std::string folder = environment(("XDG_" + kind + "_DIR").c_str());
    if (folder.empty() || folder[0] != '/') folder = fromUserDirs(kind, home);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (isFolder(folder)) return folder;
    return isFolder(home) ? home : std::string();
}

std::string timeStamped(const std::string& stem, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return stem + "-" + text;
}

bool writeNewFile(const std::string& folder, const std::string& stem, const std::string& extension,
                  std::string_view bytes, std::string& path, std::string& error) {
    const std::string first = folder + "/" + stem + "." + extension;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = first + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = cannotWrite(first, errno);
        return false;
    }
    bool written = writeAll(fd, bytes);
    int writeErrno = errno;
    if (close(fd) != 0 && written) {
        written = false;
        writeErrno = errno;
    }
    if (!written) {
        unlink(temp.c_str());
        error = cannotWrite(first, writeErrno);
        return false;
    }
    for (int n = 1; n <= 9999; ++n) {
        std::string name = n == 1 ? first : folder + "/" + stem + "-" + std::to_string(n) + "." + extension;
        int result = giveNameOnce(temp, name);
        if (result == 0) {
            path = name;
            return true;
        }
        if (result != EEXIST) {
            unlink(temp.c_str());
            error = cannotWrite(name, result);
            return false;
        }
    }
    unlink(temp.c_str());
    error = "cannot write " + printable(first) + ": every name is taken";
    return false;
}

std::string shortPath(const std::string& path) {
    const std::string home = environment("HOME");
    if (home.size() > 1 && path.size() > home.size() && path.compare(0, home.size(), home) == 0 &&
        path[home.size()] == '/')
        return "~" + path.substr(home.size());
    return path;
}

} // namespace tempora
