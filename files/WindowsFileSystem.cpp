// The Windows forms of the file calls. Names are UTF-8 text turned into wide names; a folder
// handle is the open folder itself (kept open, so it cannot be renamed or removed while a
// replacement is made in it), and names within it are made from its final path. There are no
// FIFOs, owners or mode bits to carry over; a file counts as regular when it is a disk file
// and no folder, so console and pipe names (CON, \\.\pipe\...) are refused as FIFOs are.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <string>

#include "files/FileSystem.h"
#include "files/Utf8Paths.h"

namespace orvanta::files {
namespace {

std::wstring wide(const std::string& utf8) {
    return pathFromUtf8(utf8).wstring();
}

HANDLE asHandle(NativeHandle handle) {
    return handle == kNoHandle ? INVALID_HANDLE_VALUE : static_cast<HANDLE>(handle);
}

NativeHandle fromHandle(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? kNoHandle : handle;
}

// errno for the last Windows error, as the POSIX forms leave it.
void setErrno() {
    switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            errno = ENOENT;
            break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            errno = EEXIST;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            errno = ENOSPC;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            errno = EACCES;
            break;
        default:
            errno = EIO;
            break;
    }
}

// A disk file that is no folder; else errno as openRegularFile documents.
bool isRegular(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(file) != FILE_TYPE_DISK ||
        ::GetFileInformationByHandle(file, &information) == 0) {
        errno = EINVAL;
        return false;
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
        return false;
    }
    return true;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The folder's path, for names within it.
std::wstring folderPath(NativeHandle folder) {
    const HANDLE handle = asHandle(folder);
    const DWORD length = ::GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
    if (length == 0) {
        return {};
    }
    std::wstring path(length, L'\0');
    const DWORD written =
        ::GetFinalPathNameByHandleW(handle, path.data(), length, FILE_NAME_NORMALIZED);
    path.resize(written);
    if (!path.empty() && path.back() != L'\\') {
        path += L'\\';
    }
    return path;
}

std::wstring within(NativeHandle folder, const std::string& name) {
    return folderPath(folder) + wide(name);
}

}  // namespace

std::FILE* openRegularFile(const char* path) {
    // Opening never waits here: a pipe name without a server fails at once.
    const HANDLE handle =
        ::CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        setErrno();
        return nullptr;
    }
    if (!isRegular(handle)) {
        const int error = errno;
        ::CloseHandle(handle);
        errno = error;
        return nullptr;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        errno = EIO;
        return nullptr;
    }
    std::FILE* file = ::_fdopen(fd, "rb");
    if (file == nullptr) {
        ::_close(fd);
    }
    return file;
}

// Windows links (symbolic links need a privilege to make, and are rare) are replaced as
// names, not followed.
std::optional<std::string> followLinks(const std::string& path) {
    return path;
}

bool plantedLinkOnTheWay(const std::string&) {
    return false;
}

NativeHandle openFolder(const std::string& folder) {
    const HANDLE handle =
        ::CreateFileW(wide(folder).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        setErrno();
    }
    return fromHandle(handle);
}

Existing probeTarget(NativeHandle folder, const std::string& name, Ownership&) {
    const std::wstring path = within(folder, name);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Existing::None
                                                                              : Existing::Refused;
    }
    // The read-only attribute is Windows' "no write permission"; the open for writing asks
    // the rest (permissions, a file another program holds).
    if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        return Existing::Refused;
    }
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return Existing::Refused;
    }
    const bool regular = isRegular(handle);
    ::CloseHandle(handle);
    return regular ? Existing::Writable : Existing::Refused;
}

NativeHandle createNewFile(NativeHandle folder, const std::string& name, bool& taken) {
    // Shared for deletion only: the replacement renames it while it is still open.
    const HANDLE handle =
        ::CreateFileW(within(folder, name).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    taken = handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS;
    if (handle == INVALID_HANDLE_VALUE) {
        setErrno();
    }
    return fromHandle(handle);
}

// A new file takes the permissions its folder gives; there is no owner or mode to carry over.
void adoptOwnership(NativeHandle, const Ownership&) {}

bool writeAll(NativeHandle file, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (::WriteFile(asHandle(file), bytes.data(), chunk, &written, nullptr) == 0 ||
            written == 0) {
            setErrno();
            return false;
        }
        bytes = bytes.subspan(written);
    }
    return true;
}

bool syncFile(NativeHandle file) {
    return ::FlushFileBuffers(asHandle(file)) != 0;
}

// One step, and on the disk when it returns (MOVEFILE_WRITE_THROUGH).
bool replaceName(NativeHandle folder, const std::string& from, const std::string& to) {
    if (::MoveFileExW(within(folder, from).c_str(), within(folder, to).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        setErrno();
        return false;
    }
    return true;
}

void removeName(NativeHandle folder, const std::string& name) {
    ::DeleteFileW(within(folder, name).c_str());
}

void closeHandle(NativeHandle handle) {
    if (handle != kNoHandle) {
        ::CloseHandle(asHandle(handle));
    }
}

FileLock::~FileLock() {
    if (handle_ != kNoHandle) {
        OVERLAPPED whole{};
        ::UnlockFileEx(asHandle(handle_), 0, 1, 0, &whole);
        closeHandle(handle_);
    }
}

bool FileLock::open(const std::string& path) {
    closeHandle(handle_);
    // FILE_FLAG_OPEN_REPARSE_POINT: a link planted at the name is opened itself, not followed.
    const HANDLE handle =
        ::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        setErrno();
        handle_ = kNoHandle;
        return false;
    }
    if (!isRegular(handle)) {
        const int error = errno;
        ::CloseHandle(handle);
        handle_ = kNoHandle;
        errno = error;
        return false;
    }
    handle_ = handle;
    return true;
}

// LockFileEx on the file's first byte stands for flock on the whole file.
bool FileLock::tryLock() {
    OVERLAPPED whole{};
    return ::LockFileEx(asHandle(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                        1, 0, &whole) != 0;
}

bool FileLock::waitForLock() {
    OVERLAPPED whole{};
    if (::LockFileEx(asHandle(handle_), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole) == 0) {
        setErrno();
        const int error = errno;
        closeHandle(handle_);
        handle_ = kNoHandle;
        errno = error;
        return false;
    }
    return true;
}

}  // namespace orvanta::files
