// Every file the programs write but the trace, whole or not at all: the bytes go to
// NAME.tmp-XXXXXX in the same folder (a NAME too long for that suffix keeps only as much of
// itself before it as fits) and are renamed over NAME only when every write and the close
// succeeded, so a failed or killed run never leaves half a file and an older file of that
// name survives it (a run ended by any signal that can be caught too, once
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
// Closes, checks, and gives the temporary file the first of nameAt(user_data, 1) ..
// nameAt(user_data, names) that no file has, never replacing one: the window's new files.
// True with that name in out.path; removes it on failure.
bool commitOutputFileAsNew(OutputFile& out, std::string (*nameAt)(void* user_data, int n), void* user_data,
                           int names, std::string& error);
// Closes and removes the temporary file.
void discardOutputFile(OutputFile& out);

// From now on every signal that ends a program and can be caught (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGXCPU, the real-time signals ...; not those of the
// program's own faults) removes every temporary file being written, then ends the process
// as the signal would have (a signal ignored when this is called stays ignored). Called
// once by a program's main before it writes anything.
void removeTemporaryFilesOnSignals();

// Whether the two paths name one file: the same file where both are (device and inode,
// links followed, so a hard link or a path through ".." is the same file), else the same
// name in the same folder. False when either is empty.
bool namesOneFile(const std::string& a, const std::string& b);

// NAME in DIR ("." and "" for here).
std::string joinPath(const std::string& dir, const std::string& name);

// The folder for a program's files, made when missing (as mkdir -p would); false, with the
// reason, when it cannot be made or written.
bool prepareOutputFolder(const std::string& dir, std::string& error);

// "cannot write PATH: reason", the one message of a file that cannot be written: the
// reason of an errno, or one of the program's own ("it is the script").
std::string cannotWrite(const std::string& path, int err);
std::string cannotWrite(const std::string& path, const std::string& reason);

// The whole text as the file path.
bool writeWholeFile(const std::string& path, std::string_view text, std::string& error);

} // namespace tempora
