// The Windows form of the appending file: a handle with FILE_APPEND_DATA but no
// FILE_WRITE_DATA, whose every write goes to the end of the file, and LockFileEx for the lock
// between processes.
#include <windows.h>

#include <algorithm>
#include <string>

#include "files/AppendingFile.h"
#include "files/Utf8Paths.h"

namespace orvanta::files {
namespace {

// The lock covers one byte far beyond any ledger's end: a locked range cannot be read through
// another handle, and a reader of the file must never be refused.
constexpr DWORD kLockedOffsetHigh = 0x100;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kReadChunk = 64 * 1024;

HANDLE asHandle(NativeHandle handle) {
    return handle == kNoHandle ? INVALID_HANDLE_VALUE : static_cast<HANDLE>(handle);
}

std::string reasonOf(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
            return "access is denied";
        case ERROR_SHARING_VIOLATION:
            return "another program holds it";
        case ERROR_PATH_NOT_FOUND:
            return "its folder does not exist";
        default:
            return "cannot be opened (error " + std::to_string(error) + ")";
    }
}

OVERLAPPED lockedRange() {
    OVERLAPPED range{};
    range.OffsetHigh = kLockedOffsetHigh;
    return range;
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
    const std::wstring name = pathFromUtf8(path).wstring();
    // FILE_FLAG_OPEN_REPARSE_POINT: a link at the name is opened itself, then refused.
    const HANDLE handle =
        ::CreateFileW(name.c_str(), GENERIC_READ | FILE_APPEND_DATA, kShareAll, nullptr,
                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return std::string("is a folder");
        }
        return reasonOf(error);
    }
    BY_HANDLE_FILE_INFORMATION information{};
    std::optional<std::string> problem;
    if (::GetFileType(handle) != FILE_TYPE_DISK ||
        ::GetFileInformationByHandle(handle, &information) == 0) {
        problem = "is not a regular file";
    } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        problem = "is a link, which is not followed";
    } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        problem = "is a folder";
    }
    if (problem) {
        ::CloseHandle(handle);
        return problem;
    }
    handle_ = handle;
    return std::nullopt;
}

bool AppendingFile::lock() {
    OVERLAPPED range = lockedRange();
    return ::LockFileEx(asHandle(handle_), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &range) != 0;
}

void AppendingFile::unlock() {
    if (isOpen()) {
        OVERLAPPED range = lockedRange();
        ::UnlockFileEx(asHandle(handle_), 0, 1, 0, &range);
    }
}

std::optional<uint64_t> AppendingFile::size() const {
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(asHandle(handle_), &size) == 0) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(size.QuadPart);
}

std::optional<std::string> AppendingFile::readFrom(uint64_t offset, std::size_t most) const {
    std::string bytes;
    char chunk[kReadChunk];
    while (bytes.size() < most) {
        const uint64_t at = offset + bytes.size();
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(at);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD got = 0;
        const auto wanted =
            static_cast<DWORD>(std::min<std::size_t>(kReadChunk, most - bytes.size()));
        if (::ReadFile(asHandle(handle_), chunk, wanted, &got, &position) == 0) {
            if (::GetLastError() == ERROR_HANDLE_EOF) {
                return bytes;
            }
            return std::nullopt;
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(chunk, got);
    }
    return bytes;
}

bool AppendingFile::append(std::string_view bytes) {
    // One write: a second one could be separated from the first by another writer's, or by a
    // crash.
    DWORD written = 0;
    if (::WriteFile(asHandle(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                    nullptr) == 0 ||
        written != bytes.size()) {
        return false;
    }
    // The flush asks for write or append access; the latter is enough.
    return ::FlushFileBuffers(asHandle(handle_)) != 0;
}

}  // namespace orvanta::files
