#include "presets/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace orvanta {

namespace {

constexpr std::size_t kWriteBufferBytes = 64 * 1024;
constexpr int kCreateAttempts = 100;

std::string temporaryNameFor(const std::string& target, int attempt) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(attempt);
}

}  // namespace

ReplacingFile::~ReplacingFile() {
    discard();
}

bool ReplacingFile::create(const std::string& target) {
    discard();
    target_ = target;
    size_ = 0;
    failed_ = false;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string name = temporaryNameFor(target, attempt);
        // Exclusive creation: never reuse or follow a file that is already there. Mode 0666
        // lets the umask decide the permissions, as for any newly saved file.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        file_ = ::fdopen(fd, "wb");
        if (file_ == nullptr) {
            ::close(fd);
            ::unlink(name.c_str());
            return false;
        }
        // A replaced file keeps its permissions.
        struct stat existing {};
        if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
            ::fchmod(fd, existing.st_mode & 07777);
        }
        std::setvbuf(file_, nullptr, _IOFBF, kWriteBufferBytes);
        temporary_ = std::move(name);
        return true;
    }
    return false;
}

bool ReplacingFile::append(std::span<const uint8_t> bytes) {
    if (file_ == nullptr || failed_) {
        return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        failed_ = true;
        return false;
    }
    size_ += static_cast<int64_t>(bytes.size());
    return true;
}

bool ReplacingFile::commit() {
    if (file_ == nullptr) {
        return false;
    }
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (failed_ || !flushed || !closed || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    return true;
}

void ReplacingFile::discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace orvanta
