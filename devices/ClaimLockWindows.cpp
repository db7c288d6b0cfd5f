#include <windows.h>

#include <cstdlib>
#include <string>

#include "devices/ClaimLock.h"
#include "devices/ClaimNames.h"

namespace orvanta {
namespace {

// Far beyond the process id at the start of the file, so that a program refused can still
// read it: a locked range cannot be read through another handle.
constexpr DWORD kLockedOffsetHigh = 0x100;

std::wstring wide(const std::string& text) {
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                          length);
    return result;
}

std::string narrow(const std::wstring& text) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                             nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                          length, nullptr, nullptr);
    return result;
}

HANDLE openShared(const std::wstring& path, DWORD access) {
    return ::CreateFileW(
        path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

std::optional<long> readOwner(HANDLE file) {
    char text[32] = {};
    DWORD got = 0;
    OVERLAPPED at{};
    if (!::ReadFile(file, text, sizeof text - 1, &got, &at) || got == 0) {
        return std::nullopt;
    }
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return pid > 0 && end != text ? std::optional<long>(pid) : std::nullopt;
}

void writeOwner(HANDLE file) {
    const std::string text = std::to_string(static_cast<long>(::GetCurrentProcessId())) + "\r\n";
    LARGE_INTEGER start{};
    DWORD written = 0;
    if (::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && ::SetEndOfFile(file)) {
        (void)::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

}  // namespace

ClaimLockAttempt ClaimLock::take(const std::string& folder, const std::string& name) {
    ClaimLockAttempt attempt;
    const std::string path = folder + "\\" + claimFileName(name);
    HANDLE file = openShared(wide(path), GENERIC_READ | GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
        // Another user's file that this one may only read: the lock needs no more.
        file = openShared(wide(path), GENERIC_READ);
    }
    if (file == INVALID_HANDLE_VALUE) {
        attempt.problem =
            path + ": cannot be opened (error " + std::to_string(::GetLastError()) + ")";
        return attempt;
    }
    if (::GetFileType(file) != FILE_TYPE_DISK ||
        (::GetFileAttributesW(wide(path).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        ::CloseHandle(file);
        attempt.problem = path + ": not a regular file";
        return attempt;
    }
    OVERLAPPED range{};
    range.OffsetHigh = kLockedOffsetHigh;
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
            attempt.result = ClaimLockResult::InUse;
            attempt.ownerPid = readOwner(file);
        } else {
            attempt.problem = path + ": cannot be locked (error " + std::to_string(error) + ")";
        }
        ::CloseHandle(file);
        return attempt;
    }
    writeOwner(file);
    attempt.result = ClaimLockResult::Taken;
    attempt.lock.reset(new ClaimLock(reinterpret_cast<intptr_t>(file)));
    return attempt;
}

ClaimLock::~ClaimLock() {
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::string machineClaimFolder() {
    const wchar_t* programData = ::_wgetenv(L"ProgramData");
    std::wstring folder =
        programData != nullptr && *programData != L'\0' ? programData : L"C:\\ProgramData";
    for (const wchar_t* part : {L"\\Orvanta Tool", L"\\claims"}) {
        folder += part;
        ::CreateDirectoryW(folder.c_str(), nullptr);
    }
    return narrow(folder);
}

}  // namespace orvanta
