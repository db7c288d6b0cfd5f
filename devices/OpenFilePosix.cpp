#include "devices/Utf8Paths.h"

namespace orvanta {

std::FILE* openFile(const char* utf8Path, const char* mode) {
    return std::fopen(utf8Path, mode);
}

}  // namespace orvanta
