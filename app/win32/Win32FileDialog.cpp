#include "app/win32/Win32FileDialog.h"

#include <commdlg.h>

#include <vector>

#include "files/Utf8Paths.h"

namespace orvanta {

namespace {

// Room for any path Windows can give; MainWindow refuses those its rules find too long.
constexpr std::size_t kPathRoomChars = 32768;

std::wstring wideAscii(const char* text) {
    std::wstring result;
    for (const char* c = text; *c != '\0'; ++c) {
        result += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    }
    return result;
}

}  // namespace

std::wstring dialogFilter(const FileDialogRules& rules) {
    std::wstring filter = wideAscii(rules.filterDescription);
    filter += L'\0';
    filter += wideAscii(rules.patterns);
    filter += L'\0';
    filter += L'\0';
    return filter;
}

std::optional<std::wstring> showFileDialog(HWND owner, const FileDialogRules& rules,
                                           const std::wstring& initialName) {
    std::vector<wchar_t> path(kPathRoomChars, L'\0');
    if (initialName.size() < path.size()) {
        initialName.copy(path.data(), initialName.size());
    }
    const std::wstring filter = dialogFilter(rules);
    const std::wstring extension =
        rules.defaultExtension != nullptr ? wideAscii(rules.defaultExtension) : std::wstring();

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    const std::wstring title = pathFromUtf8(rules.title).wstring();
    dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
    // The working folder stays as it was: the dialog's folder is not the program's.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    if (!rules.save) {
        dialog.Flags |= OFN_FILEMUSTEXIST;
    }
    const BOOL confirmed = rules.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!confirmed) {
        return std::nullopt;
    }
    return std::wstring(path.data());
}

}  // namespace orvanta
