/*
 * Writes a file so that its final path never shows a half-written result. The bytes go to a
 * temporary file beside the target, and commitOutputFile renames it into place only if every write
 * succeeded. Write errors are held in savedErrno until then, so callers check only the open and
 * the commit; an OutputFile destroyed without a commit removes its temporary file.
 */
#include "output_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "command_line.h"

namespace tempora {

namespace {

std::string cannotWrite(const std::string& path, int err) {
    return "cannot write " + printable(path) + ": " + std::strerror(err);
}

// mkstemp makes the file 0600; the finished file gets the mode any new file would get.
void giveUsualMode(int fd) {
    // The mask can be read only by setting it, hence the second call to put it back. A mask of 022
    // gives mode 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

} // namespace

OutputFile::~OutputFile() {
    discardOutputFile(*this);
}

bool openOutputFile(OutputFile& out, const std::string& path, std::string& error) {
    // Reusing an object drops any output still pending in it.
    discardOutputFile(out);
    out.path = path;
    out.savedErrno = 0;
    // The same folder means the same file system, which rename needs. mkstemp replaces the X's in
    // place.
    std::string temp = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = cannotWrite(path, errno);
        return false;
    }
    giveUsualMode(fd);
    out.file = ::fdopen(fd, "wb");
    if (!out.file) {
        // Taken before close and unlink, which may overwrite errno.
        error = cannotWrite(path, errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    out.tempPath = temp;
    return true;
}

void writeOutput(OutputFile& out, const void* bytes, std::size_t size) {
    // After the first error later writes are skipped, so the first reason is the one reported.
    if (!out.file || out.savedErrno != 0 || size == 0) return;
    if (std::fwrite(bytes, 1, size, out.file) != size) out.savedErrno = errno ? errno : EIO;
}

bool commitOutputFile(OutputFile& out, std::string& error) {
    if (!out.file) {
        error = cannotWrite(out.path, out.savedErrno ? out.savedErrno : EBADF);
        return false;
    }
    int err = out.savedErrno;
    // Buffered bytes may fail only here, on a full disk for example. The file is closed even then,
    // and the first error is kept.
    if (std::fflush(out.file) != 0 && err == 0) err = errno;
    if (std::fclose(out.file) != 0 && err == 0) err = errno;
    out.file = nullptr;
    if (err == 0 && std::rename(out.tempPath.c_str(), out.path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(out.tempPath.c_str());
        out.tempPath.clear();
        error = cannotWrite(out.path, err);
        return false;
    }
    // Cleared so that the destructor has nothing left to unlink.
    out.tempPath.clear();
    return true;
}

void discardOutputFile(OutputFile& out) {
    if (out.file) std::fclose(out.file);
    out.file = nullptr;
    if (!out.tempPath.empty()) ::unlink(out.tempPath.c_str());
    out.tempPath.clear();
}

bool writeWholeFile(const std::string& path, std::string_view text, std::string& error) {
    OutputFile out;
    if (!openOutputFile(out, path, error)) return false;
    writeOutput(out, text.data(), text.size());
    return commitOutputFile(out, error);
}

} // namespace tempora
