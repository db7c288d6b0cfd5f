/*
 * Takes a file's stamp from its handle's metadata. stampOf borrows the handle beneath an open
 * stdio file, while stampAt opens one of its own and closes it again; both go through
 * stampOfHandle, so their stamps can be compared.
 */
#include <windows.h>

#include <io.h>

#include <string>

#include "files/FileStamp.h"
#include "files/Utf8Paths.h"

namespace orvanta::files {
namespace {

std::optional<FileStamp> stampOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    // The folder check matters for stampAt, whose FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open
    // folders too.
    if (::GetFileType(handle) != FILE_TYPE_DISK ||
        ::GetFileInformationByHandle(handle, &information) == 0 ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    // Windows gives these 64-bit values as two 32-bit halves: high 1 and low 5 join to 4294967301.
    // The cast comes first because a DWORD cannot be shifted by 32.
    const auto join = [](DWORD high, DWORD low) {
        return (static_cast<uint64_t>(high) << 32) | low;
    };
    return FileStamp{information.dwVolumeSerialNumber,
                     join(information.nFileIndexHigh, information.nFileIndexLow),
                     join(information.nFileSizeHigh, information.nFileSizeLow),
                     static_cast<int64_t>(join(information.ftLastWriteTime.dwHighDateTime,
                                               information.ftLastWriteTime.dwLowDateTime))};
}

}  // namespace

std::optional<FileStamp> stampOf(std::FILE* file) {
    if (file == nullptr) {
        return std::nullopt;
    }
    // The handle still belongs to file, so it is not closed here.
    return stampOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
}

std::optional<FileStamp> stampAt(const char* path) {
    // Opened for its attributes only: nothing is read, and a pipe name fails at once.
    const HANDLE handle =
        ::CreateFileW(pathFromUtf8(path).wstring().c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const std::optional<FileStamp> stamp = stampOfHandle(handle);
    ::CloseHandle(handle);
    return stamp;
}

}  // namespace orvanta::files
