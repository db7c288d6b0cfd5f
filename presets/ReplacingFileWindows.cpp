// The Windows form of the replacing file: the temporary file is created with CREATE_NEW (never
// reusing a file already there), flushed to the disk, and moved over the target with
// MoveFileExW, which replaces it in one step and returns only once the move is on the disk.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "devices/Utf8Paths.h"
#include "presets/ReplacingFile.h"

namespace orvanta {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kWriteBufferBytes = 64 * 1024;
constexpr int kCreateAttempts = 100;

fs::path temporaryNameFor(const fs::path& target, int attempt) {
    static std::atomic<unsigned> counter{0};
    fs::path name = target.filename();
    name += ".tmp-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++) +
            "-" + std::to_string(attempt);
    return target.parent_path() / (fs::path(".") += name);
}

// A read-only file is refused as a save into it in place would be; MoveFileExW refuses to
// replace one too, this only says so before anything is written.
bool isReadOnlyFile(const fs::path& target) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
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
    const fs::path targetPath = pathFromUtf8(target);
    if (isReadOnlyFile(targetPath)) {
        return false;
    }
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const fs::path name = temporaryNameFor(targetPath, attempt);
        const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS) {
                continue;
            }
            return false;
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(handle);
            ::DeleteFileW(name.c_str());
            return false;
        }
        file_ = ::_fdopen(fd, "wb");
        if (file_ == nullptr) {
            ::_close(fd);
            ::DeleteFileW(name.c_str());
            return false;
        }
        std::setvbuf(file_, nullptr, _IOFBF, kWriteBufferBytes);
        temporary_ = utf8FromPath(name);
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
    const bool flushed =
        std::fflush(file_) == 0 &&
        ::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file_)))) != 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    const fs::path temporary = pathFromUtf8(temporary_);
    temporary_.clear();
    if (failed_ || !flushed || !closed ||
        ::MoveFileExW(temporary.c_str(), pathFromUtf8(target_).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

void ReplacingFile::discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        ::DeleteFileW(pathFromUtf8(temporary_).c_str());
        temporary_.clear();
    }
}

}  // namespace orvanta
