// The POSIX forms of the file calls.
#include <fcntl.h>
#ifdef __linux__
#include <linux/fs.h>
#endif
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "files/FileSystem.h"

namespace orvanta::files {
namespace {

// As many links as the system itself follows in one path before it gives up.
constexpr int kMostLinks = 40;

// A regular file, or errno set as openRegularFile documents.
bool isRegular(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return false;
    }
    if (S_ISREG(status.st_mode)) {
        return true;
    }
    errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    return false;
}

// Regular files ignore O_NONBLOCK; it is dropped anyway so that reads stay plain.
bool makeBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

std::FILE* openRegularFile(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    if (!isRegular(fd) || !makeBlocking(fd)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
    }
    return file;
}

namespace {

// The folder that holds the last name of path.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// fs.protected_symlinks: in a sticky folder that everyone may write (/tmp), a link is followed
// only by its owner or when the folder's owner made it; anyone could have planted it there.
// The rule holds for root too.
bool planted(const std::string& link, const struct stat& linkStatus) {
    struct stat folder {};
    if (::stat(folderOf(link).c_str(), &folder) != 0) {
        return false;
    }
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared && linkStatus.st_uid != ::geteuid() && linkStatus.st_uid != folder.st_uid;
}

}  // namespace

bool plantedLinkOnTheWay(const std::string& path) {
    // Each folder component in turn, as the system walks them; the last name is the caller's.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string component = path.substr(0, slash);
        struct stat status {};
        if (!component.empty() && ::lstat(component.c_str(), &status) == 0 &&
            S_ISLNK(status.st_mode) && planted(component, status)) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> followLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        if (plantedLinkOnTheWay(current)) {
            errno = EACCES;
            return std::nullopt;
        }
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return current;
        }
        if (planted(current, status)) {
            errno = EACCES;
            return std::nullopt;
        }
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size() - 1);
        if (length < 0) {
            return current;
        }
        const std::string content(target.data(), static_cast<std::size_t>(length));
        if (!content.empty() && content.front() == '/') {
            current = content;
        } else {
            const std::size_t slash = current.find_last_of('/');
            current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) +
                      content;
        }
    }
    errno = ELOOP;
    return std::nullopt;
}

NativeHandle openFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef __linux__
    // An append-only folder (chattr +a) takes new files but refuses every rename and removal:
    // a replacement could only fail at its end and leave its temporary file behind.
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0) {
        ::close(fd);
        errno = EPERM;
        return kNoHandle;
    }
#endif
    return fd;
}

Existing probeTarget(NativeHandle folder, const std::string& name, Ownership& ownership) {
    // Opening for writing asks the system itself (modes, ACLs, read-only mounts); nothing is
    // written, and a FIFO without a reader refuses at once instead of waiting.
    const int fd =
        ::openat(folder, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? Existing::None : Existing::Refused;
    }
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    ::close(fd);
    if (!regular) {
        return Existing::Refused;
    }
    // In a sticky folder only the file's owner, the folder's owner and root may rename over
    // the file, however open its mode: refused now rather than after the whole transfer.
    struct stat where {};
    const uid_t self = ::geteuid();
    if (::fstat(folder, &where) == 0 && (where.st_mode & S_ISVTX) != 0 && self != 0 &&
        status.st_uid != self && where.st_uid != self) {
        return Existing::Refused;
    }
    ownership = {status.st_uid, status.st_gid, static_cast<uint32_t>(status.st_mode & 07777)};
    return Existing::Writable;
}

NativeHandle createNewFile(NativeHandle folder, const std::string& name, bool& taken) {
    // 0666: the umask decides, as for any new file.
    const int fd = ::openat(folder, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    taken = fd < 0 && errno == EEXIST;
    return fd;
}

void adoptOwnership(NativeHandle file, const Ownership& ownership) {
    // The owner needs the right to give files away; the group only membership. Whatever is
    // refused stays as created. Changing the owner clears set-id bits, so the mode comes last.
    if (::fchown(file, ownership.owner, ownership.group) != 0) {
        [[maybe_unused]] const int ignored =
            ::fchown(file, static_cast<uid_t>(-1), ownership.group);
    }
    ::fchmod(file, ownership.mode);
}

bool writeAll(NativeHandle file, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(file, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

bool syncFile(NativeHandle file) {
    return ::fsync(file) == 0;
}

bool replaceName(NativeHandle folder, const std::string& from, const std::string& to) {
    if (::renameat(folder, from.c_str(), folder, to.c_str()) != 0) {
        return false;
    }
    // File systems that cannot sync a folder say EINVAL; their entries are as durable as
    // they get.
    return ::fsync(folder) == 0 || errno == EINVAL;
}

void removeName(NativeHandle folder, const std::string& name) {
    ::unlinkat(folder, name.c_str(), 0);
}

void closeHandle(NativeHandle handle) {
    if (handle != kNoHandle) {
        ::close(handle);
    }
}

FileLock::~FileLock() {
    // Closing the file releases the lock.
    closeHandle(handle_);
}

bool FileLock::open(const std::string& path) {
    closeHandle(handle_);
    handle_ = ::open(path.c_str(),
                     O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (handle_ == kNoHandle) {
        return false;
    }
    if (!isRegular(handle_)) {
        const int error = errno;
        closeHandle(handle_);
        handle_ = kNoHandle;
        errno = error;
        return false;
    }
    return true;
}

bool FileLock::tryLock() {
    return ::flock(handle_, LOCK_EX | LOCK_NB) == 0;
}

bool FileLock::waitForLock() {
    int result = 0;
    do {
        result = ::flock(handle_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        closeHandle(handle_);
        handle_ = kNoHandle;
        errno = error;
        return false;
    }
    return true;
}

}  // namespace orvanta::files
