// GetFullPathNameW, not std::filesystem::absolute: MinGW's takes \\server\share\x for a path
// on the current drive and mangles \\?\ paths. The Win32 calls take both as they are.
#include <windows.h>

#include <array>
#include <cwctype>
#include <string_view>

#include "cli/PathNames.h"
#include "files/Utf8Paths.h"

namespace orvanta::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
constexpr std::wstring_view kVerbatimPrefix = L"\\\\?\\";

bool startsWith(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](wchar_t a, wchar_t b) { return std::towupper(a) == std::towupper(b); });
}

// The reserved names the Win32 layer maps to devices in every folder (CON.txt as well).
bool reservedName(std::wstring_view name) {
    const std::size_t dot = name.find(L'.');
    std::wstring stem(name.substr(0, dot));
    while (!stem.empty() && (stem.back() == L' ')) {
        stem.pop_back();
    }
    for (wchar_t& c : stem) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    static constexpr std::array<std::wstring_view, 6> kNames = {L"CON", L"PRN",    L"AUX",
                                                                L"NUL", L"CONIN$", L"CONOUT$"};
    for (const std::wstring_view reserved : kNames) {
        if (stem == reserved) {
            return true;
        }
    }
    return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) &&
           stem[3] >= L'1' && stem[3] <= L'9';
}

}  // namespace

fs::path absolutePath(const std::string& utf8) {
    const std::wstring typed = pathFromUtf8(utf8).wstring();
    if (typed.empty()) {
        return {};
    }
    // \\?\ paths are taken verbatim by the system; so they are here.
    if (startsWith(typed, kVerbatimPrefix)) {
        return fs::path(typed);
    }
    const DWORD length = ::GetFullPathNameW(typed.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        return fs::path(typed);
    }
    std::wstring full(length, L'\0');
    const DWORD written = ::GetFullPathNameW(typed.c_str(), length, full.data(), nullptr);
    full.resize(written);
    return fs::path(full);
}

PathKind pathKind(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return PathKind::Missing;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder : PathKind::File;
}

// The text before the last separator, kept as it stands (std::filesystem would take the
// \\?\ or \\server\share prefix apart); a root keeps its separator.
fs::path folderOf(const fs::path& path) {
    const std::wstring text = path.wstring();
    const std::size_t separator = text.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        return {};
    }
    std::wstring folder = text.substr(0, separator);
    if (!folder.empty() && folder.back() == L':') {
        folder += L'\\';
    }
    return fs::path(folder);
}

bool namesDevice(const fs::path& path) {
    const std::wstring text = path.wstring();
    if (startsWith(text, kDevicePrefix)) {
        return true;
    }
    // \\?\ names go to the file system as they are, reserved names included.
    if (startsWith(text, kVerbatimPrefix)) {
        return false;
    }
    const std::size_t separator = text.find_last_of(L"\\/:");
    const std::wstring_view name = separator == std::wstring::npos
                                       ? std::wstring_view(text)
                                       : std::wstring_view(text).substr(separator + 1);
    return reservedName(name);
}

// Reading shares everything with the holder; a replacement needs the file to itself.
bool heldOpenElsewhere(const fs::path& path, bool forReading) {
    const DWORD share = forReading ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return ::GetLastError() == ERROR_SHARING_VIOLATION;
    }
    ::CloseHandle(file);
    return false;
}

}  // namespace orvanta::cli
