// The POSIX form of the appending file: O_APPEND, so that each write lands whole at the end
// whoever else writes; flock for the lock between processes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/AppendingFile.h"

namespace orvanta::files {
namespace {

// Read and written by the user, read by the others, as the umask allows.
constexpr mode_t kNewFileMode = 0644;
constexpr std::size_t kReadChunk = 64 * 1024;

std::string reasonOf(int error) {
    switch (error) {
        case EISDIR:
            return "is a folder";
        case ELOOP:
            return "is a symbolic link, which is not followed";
        default:
            return std::strerror(error);
    }
}

// O_NONBLOCK: a FIFO at the name would keep the open waiting for a reader.
constexpr int kOpenFlags = O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// A new file's name is forced to the disk with the folder, or a power cut could lose the file
// whose rows were forced to the disk. File systems that cannot sync a folder say EINVAL.
void syncFolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        static_cast<void>(::fsync(fd));
        ::close(fd);
    }
}

// Opens path, making it where missing; created says whether this call made it.
int openOrCreate(const std::string& path, bool& created) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(path.c_str(), kOpenFlags | O_CREAT | O_EXCL, kNewFileMode);
        if (fd >= 0 || errno != EEXIST) {
            created = fd >= 0;
            return fd;
        }
        fd = ::open(path.c_str(), kOpenFlags);
        if (fd >= 0 || errno != ENOENT) {
            return fd;
        }
    }
    return -1;
}

}  // namespace

AppendingFile::~AppendingFile() {
    close();
}

void AppendingFile::close() {
    closeHandle(handle_);
    handle_ = kNoHandle;
}

std::optional<std::string> AppendingFile::open(const std::string& path) {
    close();
    bool created = false;
    const int fd = openOrCreate(path, created);
    if (fd < 0) {
        return reasonOf(errno);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::string("is not a regular file");
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        return reasonOf(error);
    }
    if (created) {
        syncFolderOf(path);
    }
    handle_ = fd;
    return std::nullopt;
}

bool AppendingFile::lock() {
    int result = 0;
    do {
        result = ::flock(handle_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

void AppendingFile::unlock() {
    if (isOpen()) {
        static_cast<void>(::flock(handle_, LOCK_UN));
    }
}

std::optional<uint64_t> AppendingFile::size() const {
    struct stat status {};
    if (::fstat(handle_, &status) != 0) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(status.st_size);
}

std::optional<std::string> AppendingFile::readFrom(uint64_t offset, std::size_t most) const {
    std::string bytes;
    char chunk[kReadChunk];
    while (bytes.size() < most) {
        const ssize_t got = ::pread(handle_, chunk, std::min(sizeof chunk, most - bytes.size()),
                                    static_cast<off_t>(offset + bytes.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

bool AppendingFile::append(std::string_view bytes) {
    // One write: a second one could be separated from the first by another writer's, or by a
    // crash. A regular file takes it whole unless the disk is full.
    ssize_t written = 0;
    do {
        written = ::write(handle_, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(bytes.size())) {
        if (written >= 0) {
            errno = ENOSPC;
        }
        return false;
    }
    return syncFile(handle_);
}

}  // namespace orvanta::files
