#pragma once
// The machine's PATH as a list of entries separated by ';'. An edit touches only the entry it is
// about: every other entry stays byte for byte, empty ones and their order included, so that a
// removal after an addition gives back the very text that was there before.
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::installer {

// "" has no entries; "a;" has two, the second empty.
std::vector<std::wstring> splitPathList(std::wstring_view list);
std::wstring joinPathList(const std::vector<std::wstring>& entries);

// Whether a PATH entry names this folder: compared whole, ASCII letters in either case, with or
// without trailing backslashes ("C:\Tools\" is "c:\tools", "C:\" stays a drive's root).
bool namesFolder(std::wstring_view entry, std::wstring_view folder);

struct PathListEdit {
    std::wstring list;
    bool changed = false;
};

// Appends the folder unless an entry names it already.
PathListEdit withFolderAdded(std::wstring_view list, std::wstring_view folder);
// Takes out the last entry that names the folder (the one an addition appended), nothing else.
PathListEdit withFolderRemoved(std::wstring_view list, std::wstring_view folder);

}  // namespace orvanta::installer
