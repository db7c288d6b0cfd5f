#pragma once
// The Win32 open and save dialogs (GetOpenFileNameW, GetSaveFileNameW) set up by the fixed
// rules of the tool's four file dialogs.
#include <windows.h>

#include <optional>
#include <string>

#include "app/FileDialogs.h"

namespace orvanta {

// The dialogs' one filter entry: the description, the patterns, each ended by a zero, and a
// closing zero.
std::wstring dialogFilter(const FileDialogRules& rules);

// Shows the dialog modal to owner, with the platform's own title, offering initialName as the
// file name. The chosen full path, or nothing when the user cancelled or the dialog failed.
// Window thread of owner.
std::optional<std::wstring> showFileDialog(HWND owner, const FileDialogRules& rules,
                                           const std::wstring& initialName);

}  // namespace orvanta
