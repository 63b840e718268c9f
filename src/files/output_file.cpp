#include "files/output_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/printable.h"

namespace tempora {

std::string cannotWrite(const std::string& path, const std::string& reason) {
    return "cannot write " + printable(path) + ": " + reason;
}

std::string cannotWrite(const std::string& path, int err) { return cannotWrite(path, std::strerror(err)); }

namespace {

// The folder a path names its file in, and the file's name there.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.rfind('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The folder of a path (links followed) and the name in it.
bool entryOf(const std::string& path, struct stat& folder, std::string& name) {
    std::string dir;
    splitPath(path, dir, name);
    return ::stat(dir.c_str(), &folder) == 0;
}

} // namespace

bool namesOneFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::string na, nb;
    return entryOf(a, sa, na) && entryOf(b, sb, nb) && na == nb && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

// mkstemp makes the file 0600; the finished file gets the mode any new file would get.
void giveUsualMode(int fd) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

// The temporary files being written, as the signal handler reads them: fixed storage, since a
// handler may neither allocate nor take a lock. A run writes two at most at once (a
// recording and a shot).
constexpr int MaxTemporaryFiles = 16;
struct TemporaryName {
    volatile std::sig_atomic_t inUse;
    char name[PATH_MAX];
};
TemporaryName temporaryNames[MaxTemporaryFiles];

// Every signal that ends a program and may be caught, but those of the program's own faults
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), which are left to their
// default and the sanitizers: a crash dumps its core where it happened.
constexpr int EndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                 SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};

template <class Each>
void forEachEndingSignal(Each each) {
    for (int sig : EndingSignals) each(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) each(sig); // real-time signals end a program too
}

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    forEachEndingSignal([&](int sig) { sigaddset(&set, sig); });
    return set;
}

// Holds the ending signals back for its scope, so that a file is created and listed, or
// renamed or removed and unlisted, before the handler can look.
struct SignalsHeld {
    sigset_t before;
    SignalsHeld() {
        const sigset_t set = endingSignals();
        pthread_sigmask(SIG_BLOCK, &set, &before);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

int freeSlot() {
    for (int i = 0; i < MaxTemporaryFiles; ++i)
        if (!temporaryNames[i].inUse) return i;
    return -1;
}

void unlist(OutputFile& out) {
    if (out.slot >= 0) temporaryNames[out.slot].inUse = 0;
    out.slot = -1;
}

// Only what is safe in a handler: unlink, then the signal again, which SA_RESETHAND has put
// back to its default and which ends the process once the handler returns.
extern "C" void removeTemporaryFilesAndEnd(int sig) {
    for (TemporaryName& t : temporaryNames)
        if (t.inUse) ::unlink(t.name);
    ::raise(sig);
}

} // namespace

void removeTemporaryFilesOnSignals() {
    struct sigaction sa {};
    sa.sa_handler = removeTemporaryFilesAndEnd;
    sa.sa_mask = endingSignals();
    sa.sa_flags = SA_RESETHAND;
    forEachEndingSignal([&](int sig) {
        struct sigaction before {};
        if (sigaction(sig, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) return;
        sigaction(sig, &sa, nullptr);
    });
}

OutputFile::~OutputFile() {
    discardOutputFile(*this);
}

namespace {

constexpr char TemporarySuffix[] = ".tmp-XXXXXX";

// NAME.tmp-XXXXXX beside path; for a name too long for that, the suffix after as much of
// the name as the folder's longest name leaves room for. "" when the name itself is too long.
std::string temporaryNameFor(const std::string& path) {
    std::string folder, name;
    splitPath(path, folder, name);
    long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longest <= 0) longest = NAME_MAX;
    const std::size_t suffix = sizeof TemporarySuffix - 1;
    if (name.size() > static_cast<std::size_t>(longest) || static_cast<std::size_t>(longest) <= suffix) return {};
    const std::size_t kept = std::min(name.size(), static_cast<std::size_t>(longest) - suffix);
    return path.substr(0, path.size() - name.size()) + name.substr(0, kept) + TemporarySuffix;
}

} // namespace

bool openOutputFile(OutputFile& out, const std::string& path, std::string& error) {
    discardOutputFile(out);
    out.path = path;
    out.savedErrno = 0;
    std::string temp = temporaryNameFor(path);
    int fd = -1;
    {
        SignalsHeld held;
        const int slot = freeSlot();
        if (slot < 0 || temp.empty() || temp.size() >= PATH_MAX) {
            error = cannotWrite(path, slot < 0 ? EMFILE : ENAMETOOLONG);
            return false;
        }
        fd = ::mkstemp(temp.data());
        if (fd < 0) {
            error = cannotWrite(path, errno);
            return false;
        }
        std::memcpy(temporaryNames[slot].name, temp.c_str(), temp.size() + 1);
        temporaryNames[slot].inUse = 1;
        out.slot = slot;
    }
    giveUsualMode(fd);
    out.file = ::fdopen(fd, "wb");
    if (!out.file) {
        error = cannotWrite(path, errno);
        ::close(fd);
        SignalsHeld held;
        ::unlink(temp.c_str());
        unlist(out);
        return false;
    }
    out.tempPath = temp;
    return true;
}

void writeOutput(OutputFile& out, const void* bytes, std::size_t size) {
    if (!out.file || out.savedErrno != 0 || size == 0) return;
    if (std::fwrite(bytes, 1, size, out.file) != size) out.savedErrno = errno ? errno : EIO;
}

namespace {

// Flushes and closes the file: 0, or the first error of its writes, the flush or the close.
int closeOutputFile(OutputFile& out) {
    if (!out.file) return out.savedErrno ? out.savedErrno : EBADF;
    int err = out.savedErrno;
    if (std::fflush(out.file) != 0 && err == 0) err = errno;
    if (std::fclose(out.file) != 0 && err == 0) err = errno;
    out.file = nullptr;
    return err;
}

// Gives the temporary file the name, unless a file has it: 0, EEXIST, or another errno.
int giveNameOnce(const std::string& temp, const std::string& name) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a second link is refused when the name is taken.
    if (::link(temp.c_str(), name.c_str()) != 0) return errno;
    ::unlink(temp.c_str());
    return 0;
}

} // namespace

bool commitOutputFile(OutputFile& out, std::string& error) {
    int err = closeOutputFile(out);
    SignalsHeld held;
    if (err == 0 && std::rename(out.tempPath.c_str(), out.path.c_str()) != 0) err = errno;
    if (err != 0 && !out.tempPath.empty()) ::unlink(out.tempPath.c_str());
    unlist(out);
    out.tempPath.clear();
    if (err != 0) {
        error = cannotWrite(out.path, err);
        return false;
    }
    return true;
}

bool commitOutputFileAsNew(OutputFile& out, std::string (*nameAt)(void* user_data, int n), void* user_data,
                           int names, std::string& error) {
    int err = closeOutputFile(out);
    std::string failed = out.path;
    SignalsHeld held;
    for (int n = 1; err == 0; ++n) {
        if (n > names) {
            error = cannotWrite(out.path, "every name is taken");
            break;
        }
        const std::string name = nameAt(user_data, n);
        const int result = giveNameOnce(out.tempPath, name);
        if (result == 0) {
            out.path = name;
            unlist(out);
            out.tempPath.clear();
            return true;
        }
        if (result != EEXIST) {
            err = result;
            failed = name;
        }
    }
    if (!out.tempPath.empty()) ::unlink(out.tempPath.c_str());
    unlist(out);
    out.tempPath.clear();
    if (err != 0) error = cannotWrite(failed, err);
    return false;
}

void discardOutputFile(OutputFile& out) {
    if (out.file) std::fclose(out.file);
    out.file = nullptr;
    SignalsHeld held;
    if (!out.tempPath.empty()) ::unlink(out.tempPath.c_str());
    unlist(out);
    out.tempPath.clear();
}

bool writeWholeFile(const std::string& path, std::string_view text, std::string& error) {
    OutputFile out;
    if (!openOutputFile(out, path, error)) return false;
    writeOutput(out, text.data(), text.size());
    return commitOutputFile(out, error);
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir == ".") return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool prepareOutputFolder(const std::string& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = cannotWrite(dir, ec.message());
        return false;
    }
    std::string probe = joinPath(dir, ".tempora-XXXXXX");
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        error = cannotWrite(dir, errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

} // namespace tempora
