/*
 * Picks a folder of the user, makes a name and writes a new file there. userFolder tries the
 * environment, then the user-dirs.dirs file, then the home folder, and returns a path only after
 * checking that it is a folder. writeNewFile opens an output file, writes the bytes and commits
 * it, with newName supplying the numbered names. HOME is read afresh on each call, so no state is
 * kept here.
 */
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

namespace tempora {

namespace {

// An unset variable and an empty one look the same to the callers.
std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool isFolder(const std::string& path) {
    // stat follows symbolic links, so a link to a folder counts as one.
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A value of user-dirs.dirs: "$HOME/Pictures" or "/abs/path", in shell's double quotes, a
// backslash taking the next character as it is ("My \"Best\" Pictures"). Empty when the
// value is not of that form.
std::string userDirsValue(const std::string& quoted, const std::string& home) {
    if (quoted.empty() || quoted[0] != '"') return {};
    std::size_t i = 1;
    std::string value;
    // The character after $HOME must be a slash or the closing quote, so "$HOMEWORK/x" is refused.
    // With home /home/ana, "$HOME/Pictures" resumes at index 6, the slash, and gives
    // /home/ana/Pictures.
    if (quoted.compare(1, 5, "$HOME") == 0 && (quoted.size() > 6 && (quoted[6] == '/' || quoted[6] == '"'))) {
        value = home;
        i = 6;
    } else if (quoted.size() < 2 || quoted[1] != '/') {
        return {};
    }
    for (; i < quoted.size(); ++i) {
        const char c = quoted[i];
        if (c == '"') return value;
        if (c == '\\') {
            // A backslash with nothing after it ends the loop, and the value counts as unclosed.
            if (++i == quoted.size()) break;
            value += quoted[i];
        } else {
            value += c;
        }
    }
    return {}; // no closing quote
}

// The value of XDG_<KIND>_DIR in user-dirs.dirs, as the XDG user-dirs convention says.
std::string fromUserDirs(const std::string& kind, const std::string& home) {
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = home.empty() ? "" : home + "/.config";
    if (config.empty()) return {};
    // If the file cannot be opened the loop never runs and the result is empty.
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string key = "XDG_" + kind + "_DIR=";
    std::string line, found;
    while (std::getline(in, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        const std::string value = userDirsValue(line.substr(start + key.size()), home);
        // A later malformed line does not undo an earlier good one.
        if (!value.empty()) found = value; // the last line of the key holds
    }
    return found;
}

} // namespace

std::string userFolder(const std::string& kind) {
    const std::string home = environment("HOME");
    std::string folder = environment(("XDG_" + kind + "_DIR").c_str());
    if (folder.empty() || folder[0] != '/') folder = fromUserDirs(kind, home);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // A folder named by the environment but not existing leads straight to home; user-dirs.dirs is
    // not tried then.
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

namespace {

// Holds references only, so it must not outlive writeNewFile's arguments.
struct NewNames {
    const std::string& folder;
    const std::string& stem;
    const std::string& extension;
};

// STEM.EXT, then STEM-2.EXT, STEM-3.EXT ...
std::string newName(void* user_data, int n) {
    const NewNames& names = *static_cast<const NewNames*>(user_data);
    return names.folder + "/" + names.stem + (n == 1 ? "" : "-" + std::to_string(n)) + "." + names.extension;
}

} // namespace

bool writeNewFile(const std::string& folder, const std::string& stem, const std::string& extension,
                  std::string_view bytes, std::string& path, std::string& error) {
    NewNames names{folder, stem, extension};
    OutputFile out;
    if (!openOutputFile(out, newName(&names, 1), error)) return false;
    writeOutput(out, bytes.data(), bytes.size());
    if (!commitOutputFileAsNew(out, newName, &names, 9999, error)) return false;
    // Taken after the commit, since the name may have gained a number; on failure the caller's
    // path stays untouched.
    path = out.path;
    return true;
}

std::string shortPath(const std::string& path) {
    const std::string home = environment("HOME");
    // The slash check keeps /home/ana2/x whole when home is /home/ana, while /home/ana/x becomes
    // ~/x. Home itself is not shortened.
    if (home.size() > 1 && path.size() > home.size() && path.compare(0, home.size(), home) == 0 &&
        path[home.size()] == '/')
        return "~" + path.substr(home.size());
    return path;
}

} // namespace tempora
