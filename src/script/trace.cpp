/*
 * Writes the CSV trace through a stdio stream over a descriptor that is opened and locked first.
 * The calls go open(), write() per row, close(), and an empty path turns all three into successful
 * no-ops. The first failure stays in error, and later writes then return false without touching
 * the file.
 */
#include "script/trace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/output_file.h"
#include "schedule/explanation.h"
#include "text/printable.h"

namespace tempora {

bool TraceFile::open() {
    if (path.empty()) return true;
    // O_EXCL tells a new file from an older one. O_TRUNC is absent because the content may belong
    // to a run that holds the lock.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created_ = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return fail(errno);
    struct stat st {};
    regular_ = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular_ && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        created_ = false;
        if (err != EWOULDBLOCK) return fail(err);
        error = cannotWrite(path, "in use by another run");
        return false;
    }
    // From here the stream owns fd: fclose closes it and so releases the lock.
    file = ::fdopen(fd, "w");
    if (!file) {
        const int err = errno;
        ::close(fd);
        return fail(err);
    }
    return true;
}

// An empty row writes just the header, if it is still due.
bool TraceFile::write(const std::string& row) {
    if (path.empty() || !error.empty()) return error.empty();
    if (!file) return fail(EBADF);
    if (!begun_) {
        begun_ = true;
        // Nothing has been written yet, so the header lands at offset 0 of the emptied file.
        if (regular_ && ::ftruncate(::fileno(file), 0) != 0) return fail(errno);
        if (!put("timeMs,cycle,quantum,cell,process,label,why\n")) return false;
    }
    return row.empty() || put(row);
}

bool TraceFile::close() {
    if (!file) return error.empty();
    if (created_ && !begun_) ::unlink(path.c_str()); // still locked: no other run has it
    const int result = std::fclose(file);
    // The stream is gone even if fclose failed, so the destructor must not close it again.
    file = nullptr;
    if (result != 0 && error.empty()) return fail(errno);
    return error.empty();
}

TraceFile::~TraceFile() {
    if (file) std::fclose(file);
}

bool TraceFile::put(const std::string& text) {
    if (std::fputs(text.c_str(), file) < 0 || std::fflush(file) != 0) return fail(errno ? errno : EIO);
    return true;
}

bool TraceFile::fail(int err) {
    error = cannotWrite(path, err);
    return false;
}

std::string traceRow(std::uint64_t timeMs, const QuantumCount& count, int process,
                     const std::string& label, QuantumRule why) {
    // The widest numbers take 82 characters, plus five commas and the terminator, so 128 is
    // enough; the label, of any length, is added as a string.
    char row[128];
    std::snprintf(row, sizeof row, "%llu,%d,%lld,%lld,%d,", static_cast<unsigned long long>(timeMs),
                  count.cycle, static_cast<long long>(count.quantum), static_cast<long long>(count.cell),
                  process);
    return row + csvField(label) + "," + whyCode(why) + "\n";
}

// Quotes inside are doubled: a"b becomes "a""b".
std::string csvField(const std::string& s) {
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace tempora
