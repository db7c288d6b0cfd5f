#include "app/win32/RegistryFolder.h"

#include <windows.h>

#include <filesystem>
#include <string>

#include "files/Utf8Paths.h"

namespace orvanta {

std::string RegistryFolder::recall() const {
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        bytes < sizeof(wchar_t)) {
        return {};
    }
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_SZ, nullptr, text.data(),
                     &bytes) != ERROR_SUCCESS) {
        return {};
    }
    text.resize(wcsnlen(text.c_str(), text.size()));
    return utf8FromPath(std::filesystem::path(text));
}

// A folder that cannot be remembered is still used in this run.
void RegistryFolder::remember(const std::string& folder) {
    if (folder.empty()) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
        return;
    }
    const std::wstring text = pathFromUtf8(folder).wstring();
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace orvanta
