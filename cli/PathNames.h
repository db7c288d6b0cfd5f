#pragma once
// The command line's file names as the system will open them: made absolute against the
// current folder and otherwise kept as typed, network (\\server\share\...) and \\?\ paths
// included; what is at such a name, asked without opening it; and names the system takes
// for a device rather than a file. One form per platform (PathNamesPosix.cpp,
// PathNamesWindows.cpp).
#include <filesystem>
#include <string>

namespace orvanta::cli {

std::filesystem::path absolutePath(const std::string& utf8);

enum class PathKind { Missing, File, Folder, Other };
// Links followed; Other for anything but a regular file or a folder (a FIFO, a device).
PathKind pathKind(const std::filesystem::path& path);

// The folder an absolute path names its file in.
std::filesystem::path folderOf(const std::filesystem::path& path);

// A name that reaches a device however its folder reads (Windows: NUL, CON, COM1, LPT1 and
// the like, also with an extension, and anything under \\.\); never on POSIX, where devices
// are files in /dev.
bool namesDevice(const std::filesystem::path& path);

// Whether another program holds the file open so that it cannot be read (forReading), or
// replaced by a save: Windows' sharing rules, under which an open file cannot be replaced even
// when its holder shares it for deletion. Never on POSIX, where an open file can be both.
bool heldOpenElsewhere(const std::filesystem::path& path, bool forReading);

}  // namespace orvanta::cli
