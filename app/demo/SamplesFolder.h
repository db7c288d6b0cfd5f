#pragma once
// Where the demo's sample files are, found from the program's own folder so that the same
// program finds them in the build tree and once installed; and where it saves, which is never
// there (installed, the samples folder belongs to the package).
#include <filesystem>
#include <optional>
#include <vector>

namespace orvanta::demo {

// The folder of the running program; nothing when the system does not say.
std::optional<std::filesystem::path> programFolder();

// The first of candidates (relative to programFolder) that is a folder, made absolute.
std::optional<std::filesystem::path> findSamplesFolder(
    const std::filesystem::path& programFolder,
    const std::vector<std::filesystem::path>& candidates);

// The folder the save dialog proposes: documents when it is a folder, else home.
std::filesystem::path saveFolder(const std::filesystem::path& documents,
                                 const std::filesystem::path& home);

}  // namespace orvanta::demo
