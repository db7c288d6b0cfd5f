#include "packaging/windows/installer/path-entry/PathList.h"

#include <algorithm>

namespace orvanta::installer {
namespace {

constexpr wchar_t kSeparator = L';';

// A trailing backslash does not change the folder, except the one of a root such as "C:\".
std::wstring_view withoutTrailingBackslashes(std::wstring_view entry) {
    while (entry.size() > 1 && entry.back() == L'\\' && entry[entry.size() - 2] != L':') {
        entry.remove_suffix(1);
    }
    return entry;
}

wchar_t asciiLower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

}  // namespace

std::vector<std::wstring> splitPathList(std::wstring_view list) {
    std::vector<std::wstring> entries;
    if (list.empty()) {
        return entries;
    }
    for (;;) {
        const std::size_t end = list.find(kSeparator);
        entries.emplace_back(list.substr(0, end));
        if (end == std::wstring_view::npos) {
            return entries;
        }
        list.remove_prefix(end + 1);
    }
}

std::wstring joinPathList(const std::vector<std::wstring>& entries) {
    std::wstring list;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            list += kSeparator;
        }
        list += entries[i];
    }
    return list;
}

bool namesFolder(std::wstring_view entry, std::wstring_view folder) {
    entry = withoutTrailingBackslashes(entry);
    folder = withoutTrailingBackslashes(folder);
    return std::equal(entry.begin(), entry.end(), folder.begin(), folder.end(),
                      [](wchar_t a, wchar_t b) { return asciiLower(a) == asciiLower(b); });
}

PathListEdit withFolderAdded(std::wstring_view list, std::wstring_view folder) {
    std::vector<std::wstring> entries = splitPathList(list);
    const bool present = std::any_of(entries.begin(), entries.end(), [folder](const auto& entry) {
        return namesFolder(entry, folder);
    });
    if (present) {
        return {std::wstring(list), false};
    }
    entries.emplace_back(folder);
    return {joinPathList(entries), true};
}

PathListEdit withFolderRemoved(std::wstring_view list, std::wstring_view folder) {
    std::vector<std::wstring> entries = splitPathList(list);
    const auto last = std::find_if(entries.rbegin(), entries.rend(), [folder](const auto& entry) {
        return namesFolder(entry, folder);
    });
    if (last == entries.rend()) {
        return {std::wstring(list), false};
    }
    entries.erase(std::next(last).base());
    return {joinPathList(entries), true};
}

}  // namespace orvanta::installer
