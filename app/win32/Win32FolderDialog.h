#pragma once
// The Win32 folder dialog: the common item dialog picking a folder (IFileOpenDialog with
// FOS_PICKFOLDERS), modal to its owner.
#include <windows.h>

#include <optional>
#include <string>

namespace orvanta {

// The chosen folder's full path, or nothing when the user cancelled or the dialog failed.
// Window thread of owner.
std::optional<std::wstring> showFolderDialog(HWND owner, const wchar_t* title);

}  // namespace orvanta
