// orvanta-path-entry add|remove FOLDER: the installer's edit of the machine's PATH. The value is
// read and written whole through the registry API, which has no length limit (the installer's
// own strings have one), in the type it was found in. A PATH that cannot be read is left alone.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "packaging/windows/installer/path-entry/PathList.h"

namespace {

// The installer (orvanta-tool.nsi) tells these apart.
constexpr int kExitEdited = 0;
constexpr int kExitNothingToEdit = 1;
constexpr int kExitWrongCommandLine = 2;
constexpr int kExitNotRead = 3;
constexpr int kExitNotWritten = 4;

constexpr wchar_t kEnvironmentKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr wchar_t kPathValue[] = L"Path";

struct MachinePath {
    std::wstring list;
    DWORD type = REG_EXPAND_SZ;  // what a PATH that does not exist yet is made
};

// In the ANSI code page, as the installer's log takes a program's output.
void say(std::wstring_view text) {
    std::wstring line(text);
    line += L"\r\n";
    const int size = static_cast<int>(line.size());
    const int bytes =
        ::WideCharToMultiByte(CP_ACP, 0, line.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, line.data(), size, narrow.data(), bytes, nullptr, nullptr);
    std::fwrite(narrow.data(), 1, narrow.size(), stdout);
}

std::wstring systemMessage(LSTATUS status) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(status), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 ? std::wstring(text, length) : std::wstring();
    ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
        message.pop_back();
    }
    return message + L" (" + std::to_wstring(status) + L")";
}

LSTATUS readPath(HKEY key, MachinePath& path) {
    for (;;) {
        DWORD type = 0;
        DWORD bytes = 0;
        LSTATUS status = ::RegQueryValueExW(key, kPathValue, nullptr, &type, nullptr, &bytes);
        if (status == ERROR_FILE_NOT_FOUND) {
            path = MachinePath{};
            return ERROR_SUCCESS;
        }
        if (status != ERROR_SUCCESS) {
            return status;
        }
        std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD read = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        status = ::RegQueryValueExW(key, kPathValue, nullptr, &type,
                                    reinterpret_cast<BYTE*>(data.data()), &read);
        if (status == ERROR_MORE_DATA) {
            continue;  // it grew between the two calls
        }
        if (status != ERROR_SUCCESS) {
            return status;
        }
        if (type != REG_SZ && type != REG_EXPAND_SZ) {
            return ERROR_INVALID_DATATYPE;
        }
        data.resize(read / sizeof(wchar_t));
        if (!data.empty() && data.back() == L'\0') {
            data.pop_back();
        }
        path = MachinePath{data, type};
        return ERROR_SUCCESS;
    }
}

LSTATUS writePath(HKEY key, const MachinePath& path) {
    const auto bytes = static_cast<DWORD>((path.list.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key, kPathValue, 0, path.type,
                            reinterpret_cast<const BYTE*>(path.list.c_str()), bytes);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring_view command = argc == 3 ? argv[1] : L"";
    const std::wstring_view folder = argc == 3 ? argv[2] : L"";
    if ((command != L"add" && command != L"remove") || folder.empty()) {
        say(L"usage: orvanta-path-entry add|remove FOLDER");
        return kExitWrongCommandLine;
    }
    HKEY key = nullptr;
    LSTATUS status = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kEnvironmentKey, 0,
                                     KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, &key);
    MachinePath path;
    if (status == ERROR_SUCCESS) {
        status = readPath(key, path);
    }
    if (status != ERROR_SUCCESS) {
        say(L"The PATH could not be read and stays as it was: " + systemMessage(status));
        if (key != nullptr) {
            ::RegCloseKey(key);
        }
        return kExitNotRead;
    }
    const orvanta::installer::PathListEdit edit =
        command == L"add" ? orvanta::installer::withFolderAdded(path.list, folder)
                          : orvanta::installer::withFolderRemoved(path.list, folder);
    int exitStatus = kExitNothingToEdit;
    if (!edit.changed) {
        say(std::wstring(folder) +
            (command == L"add" ? L" is on the PATH already." : L" is not on the PATH."));
    } else if (status = writePath(key, {edit.list, path.type}); status != ERROR_SUCCESS) {
        say(L"The PATH could not be written and stays as it was: " + systemMessage(status));
        exitStatus = kExitNotWritten;
    } else {
        say((command == L"add" ? L"Added to the PATH: " : L"Removed from the PATH: ") +
            std::wstring(folder));
        exitStatus = kExitEdited;
    }
    ::RegCloseKey(key);
    return exitStatus;
}
