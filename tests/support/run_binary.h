// Starts one of the programs as a shell would and collects what it wrote and its status.
#pragma once

#include <string>
#include <vector>

namespace tempora::test {

struct BinaryRun {
    int status = -1;     // the exit status; -1 when a signal ended it
    std::string out;     // standard output
    std::string err;     // standard error
};

// args[0] is the program's path. No display: the window program fails its graphics start.
BinaryRun runBinary(const std::vector<std::string>& args, const std::string& workDir = "");

} // namespace tempora::test
