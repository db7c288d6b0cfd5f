#include <cwchar>
#include <string>

#include "devices/Utf8Paths.h"

namespace orvanta {

std::FILE* openFile(const char* utf8Path, const char* mode) {
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(pathFromUtf8(utf8Path).c_str(), wideMode.c_str());
}

}  // namespace orvanta
