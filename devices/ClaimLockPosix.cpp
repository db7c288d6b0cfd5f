#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "devices/ClaimLock.h"
#include "devices/ClaimNames.h"

namespace orvanta {
namespace {

constexpr int kNoFile = -1;
constexpr mode_t kEveryone = 0666;
constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC;

// An existing file is opened without O_CREAT: in a sticky folder such as /run/lock, Linux's
// protected_regular refuses O_CREAT on another user's file, which is just the one to share.
int openShared(const std::string& path) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | kFlags);
        if (fd == kNoFile && errno == EACCES) {
            // Another user's file that this one may only read: flock needs no more.
            fd = ::open(path.c_str(), O_RDONLY | kFlags);
        }
        if (fd != kNoFile || errno != ENOENT) {
            return fd;
        }
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, kEveryone);
        if (fd != kNoFile) {
            // The umask does not decide who else may claim the instrument; a mode that cannot
            // be set leaves the lock this user's to take all the same.
            static_cast<void>(::fchmod(fd, kEveryone));
            return fd;
        }
        if (errno != EEXIST) {
            return kNoFile;
        }
    }
    return kNoFile;
}

std::optional<long> readOwner(int fd) {
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) {
        return std::nullopt;
    }
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return pid > 0 && end != text ? std::optional<long>(pid) : std::nullopt;
}

void writeOwner(int fd) {
    const std::string text = std::to_string(static_cast<long>(::getpid())) + "\n";
    // A file this user may only read keeps the earlier holder's id; the lock holds anyway.
    if (::ftruncate(fd, 0) == 0) {
        static_cast<void>(::pwrite(fd, text.data(), text.size(), 0) == -1);
    }
}

}  // namespace

ClaimLockAttempt ClaimLock::take(const std::string& folder, const std::string& name) {
    ClaimLockAttempt attempt;
    const std::string path = folder + "/" + claimFileName(name);
    const int fd = openShared(path);
    if (fd == kNoFile) {
        attempt.problem = path + ": " + std::strerror(errno);
        return attempt;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        attempt.problem = path + ": not a regular file";
        return attempt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            attempt.result = ClaimLockResult::InUse;
            attempt.ownerPid = readOwner(fd);
        } else {
            attempt.problem = path + ": " + std::strerror(error);
        }
        ::close(fd);
        return attempt;
    }
    writeOwner(fd);
    attempt.result = ClaimLockResult::Taken;
    attempt.lock.reset(new ClaimLock(fd));
    return attempt;
}

ClaimLock::~ClaimLock() {
    ::close(static_cast<int>(handle_));
}

std::string machineClaimFolder() {
    struct stat status {};
    if (::stat("/run/lock", &status) == 0 && S_ISDIR(status.st_mode)) {
        return "/run/lock";
    }
    return "/tmp";
}

}  // namespace orvanta
