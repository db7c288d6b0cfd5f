// Windows has no FIFOs at file names; a trace is opened as any file, appending, so that
// nothing is emptied before the checks.
#include <io.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "cli/TraceFile.h"

namespace orvanta::cli {

std::FILE* openTraceStream(const std::filesystem::path& path, bool& created, std::string& reason) {
    std::error_code failed;
    // A link at the name is never written through.
    if (std::filesystem::is_symlink(path, failed)) {
        reason = "a symbolic link";
        return nullptr;
    }
    created = !std::filesystem::exists(path, failed);
    if (!created && !std::filesystem::is_regular_file(path, failed)) {
        reason = "not a regular file";
        return nullptr;
    }
    std::FILE* file = ::_wfopen(path.c_str(), L"ab");
    if (file == nullptr) {
        reason = std::strerror(errno);
    }
    return file;
}

bool emptyTraceStream(std::FILE* file) {
    return ::_chsize_s(::_fileno(file), 0) == 0;
}

}  // namespace orvanta::cli
