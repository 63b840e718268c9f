// Every file the script driver writes but the trace, whole or not at all: the bytes go to
// NAME.tmp-XXXXXX in the same folder and are renamed over NAME only when every write and
// the close succeeded, so a failed or killed run never leaves half a file and an older
// file of that name survives it (a run ended by SIGINT, SIGTERM or SIGHUP too, once
// removeTemporaryFilesOnSignals is called). A NAME that is a symbolic link is replaced by
// the file, not followed.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tempora {

// A file being written under a temporary name. The destructor removes it unless it was
// committed.
struct OutputFile {
    std::string path;     // the final name
    std::string tempPath; // where the bytes go meanwhile
    std::FILE* file = nullptr;
    int savedErrno = 0; // the first write error, 0 when none
    int slot = -1;      // in the list of names the signal handler removes

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();
};

// Creates the temporary file beside path. On failure: "cannot write PATH: reason".
bool openOutputFile(OutputFile& out, const std::string& path, std::string& error);
// Writes bytes; a failure is kept and reported by commitOutputFile.
void writeOutput(OutputFile& out, const void* bytes, std::size_t size);
// Closes, checks, and renames the temporary file to its name; removes it on failure.
bool commitOutputFile(OutputFile& out, std::string& error);
// Closes and removes the temporary file.
void discardOutputFile(OutputFile& out);

// From now on SIGINT, SIGTERM and SIGHUP remove every temporary file being written, then
// end the process as the signal would have (a signal ignored when this is called stays
// ignored). Called once by a program's main before it writes anything.
void removeTemporaryFilesOnSignals();

// "cannot write PATH: reason", the one message of a file that cannot be written.
std::string cannotWrite(const std::string& path, int err);

// The whole text as the file path.
bool writeWholeFile(const std::string& path, std::string_view text, std::string& error);

} // namespace tempora
