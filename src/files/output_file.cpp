#include "files/output_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/printable.h"

namespace tempora {

std::string cannotWrite(const std::string& path, int err) {
    return "cannot write " + printable(path) + ": " + std::strerror(err);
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

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : EndingSignals) sigaddset(&set, sig);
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
    for (int sig : EndingSignals) {
        struct sigaction before {};
        if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(sig, &sa, nullptr);
    }
}

OutputFile::~OutputFile() {
    discardOutputFile(*this);
}

bool openOutputFile(OutputFile& out, const std::string& path, std::string& error) {
    discardOutputFile(out);
    out.path = path;
    out.savedErrno = 0;
    std::string temp = path + ".tmp-XXXXXX";
    int fd = -1;
    {
        SignalsHeld held;
        const int slot = freeSlot();
        if (slot < 0 || temp.size() >= PATH_MAX) {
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

bool commitOutputFile(OutputFile& out, std::string& error) {
    if (!out.file) {
        error = cannotWrite(out.path, out.savedErrno ? out.savedErrno : EBADF);
        return false;
    }
    int err = out.savedErrno;
    if (std::fflush(out.file) != 0 && err == 0) err = errno;
    if (std::fclose(out.file) != 0 && err == 0) err = errno;
    out.file = nullptr;
    SignalsHeld held;
    if (err == 0 && std::rename(out.tempPath.c_str(), out.path.c_str()) != 0) err = errno;
    if (err != 0) ::unlink(out.tempPath.c_str());
    unlist(out);
    out.tempPath.clear();
    if (err != 0) {
        error = cannotWrite(out.path, err);
        return false;
    }
    return true;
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

} // namespace tempora
