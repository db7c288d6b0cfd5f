#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/TraceFile.h"
#include "files/FileSystem.h"

namespace orvanta::cli {

std::FILE* openTraceStream(const std::filesystem::path& path, bool& created, std::string& reason) {
    created = false;
    // A link planted on the way, or any link at the name itself, is never written through.
    if (files::plantedLinkOnTheWay(path.string())) {
        reason = "a symbolic link on the way belongs to another user";
        return nullptr;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                    0666);
        created = fd >= 0;
    }
    if (fd < 0) {
        // A FIFO without a reader answers ENXIO at once instead of waiting for one.
        reason = errno == ENXIO   ? "not a regular file"
                 : errno == ELOOP ? "a symbolic link"
                                  : std::strerror(errno);
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = "not a regular file";
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) {
        reason = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

bool emptyTraceStream(std::FILE* file) {
    return ::ftruncate(::fileno(file), 0) == 0;
}

}  // namespace orvanta::cli
