#pragma once
// What tells one version of a file from another without reading it: a replacement, or a write
// in place, gives another stamp. Any thread.
#include <cstdint>
#include <cstdio>
#include <optional>

namespace orvanta::files {

struct FileStamp {
    uint64_t volume = 0;  // POSIX: the device; Windows: the volume's serial number
    uint64_t file = 0;    // POSIX: the inode; Windows: the file index
    uint64_t size = 0;
    int64_t modified = 0;  // the last write, in the system's units
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file open as file; nothing when the system does not tell.
std::optional<FileStamp> stampOf(std::FILE* file);
// The stamp of the regular file at path now, without reading it; nothing when there is none,
// or no regular file.
std::optional<FileStamp> stampAt(const char* path);

}  // namespace orvanta::files
