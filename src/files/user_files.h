// Files the window writes for its user: where (the XDG user folders) and under which
// name (a new one, never over a file that exists), written whole.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace tempora {

// The user's folder of that kind ("PICTURES", "DOCUMENTS"): XDG_<KIND>_DIR from the
// environment, else from $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs), as
// the XDG user-dirs convention says; the home folder when it names none, or none that
// exists. Empty when there is no home either.
std::string userFolder(const std::string& kind);

// "tempora-20261221-063015": the stem and the local time to the second.
std::string timeStamped(const std::string& stem, std::time_t when);

// Writes the bytes whole as folder/STEM.EXT, or STEM-2.EXT, STEM-3.EXT ... when that
// exists: under a temporary name first, then given the first free name without replacing
// any. True with the path written; false with "cannot write ...: reason".
bool writeNewFile(const std::string& folder, const std::string& stem, const std::string& extension,
                  std::string_view bytes, std::string& path, std::string& error);

// The path with the home folder shown as "~", for a short title.
std::string shortPath(const std::string& path);

} // namespace tempora
