#pragma once
// File names travel through the tool as UTF-8 text (the path buffers, the command line, the
// status texts); these turn such text into the platform's paths and back. On Linux both keep
// the bytes as they are. On Windows a path is wide text, and a narrow name would be read in
// the ANSI code page, which lacks most letters: every file is opened through these paths.
#include <filesystem>
#include <string>
#include <string_view>

namespace orvanta {

std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string utf8FromPath(const std::filesystem::path& path);

}  // namespace orvanta
