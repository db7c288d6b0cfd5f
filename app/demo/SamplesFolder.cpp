/*
 * Finds folders by asking the system or testing candidates on disk. File system errors go into
 * error codes, so a failed lookup gives an empty result or the fallback instead of an exception.
 */
#include "app/demo/SamplesFolder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvanta::demo {

namespace fs = std::filesystem;

std::optional<fs::path> programFolder() {
    std::error_code failed;
#ifdef _WIN32
    wchar_t name[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
    // A length equal to the buffer size means the name was cut off.
    if (length == 0 || length == MAX_PATH) {
        return std::nullopt;
    }
    const fs::path program(name);
#else
    const fs::path program = fs::read_symlink("/proc/self/exe", failed);
    if (failed) {
        return std::nullopt;
    }
#endif
    return program.parent_path();
}

std::optional<fs::path> findSamplesFolder(const fs::path& programFolder,
                                          const std::vector<fs::path>& candidates) {
    for (const fs::path& candidate : candidates) {
        // An absolute candidate replaces the program's folder here; for a relative one, ".." parts
        // are folded by text alone.
        const fs::path folder = (programFolder / candidate).lexically_normal();
        std::error_code failed;
        if (fs::is_directory(folder, failed)) {
            return folder;
        }
    }
    return std::nullopt;
}

fs::path saveFolder(const fs::path& documents, const fs::path& home) {
    std::error_code failed;
    return !documents.empty() && fs::is_directory(documents, failed) ? documents : home;
}

}  // namespace orvanta::demo
