#include <system_error>

#include "cli/PathNames.h"
#include "files/Utf8Paths.h"

namespace orvanta::cli {

namespace fs = std::filesystem;

// Not made lexically normal, which would take "link/.." for the folder of the link instead
// of the parent of its target.
fs::path absolutePath(const std::string& utf8) {
    return fs::absolute(pathFromUtf8(utf8));
}

PathKind pathKind(const fs::path& path) {
    std::error_code failed;
    const fs::file_status status = fs::status(path, failed);
    if (!fs::exists(status)) {
        return PathKind::Missing;
    }
    if (fs::is_directory(status)) {
        return PathKind::Folder;
    }
    return fs::is_regular_file(status) ? PathKind::File : PathKind::Other;
}

fs::path folderOf(const fs::path& path) {
    return path.parent_path();
}

bool namesDevice(const fs::path&) {
    return false;
}

bool heldOpenElsewhere(const fs::path&, bool) {
    return false;
}

}  // namespace orvanta::cli
