#pragma once
// A file that threads and processes add records to at its end while it is also read: opened
// for reading and appending, each write going to the end of the file in one piece. One form
// per platform (AppendingFilePosix.cpp, AppendingFileWindows.cpp). A process lock (flock,
// LockFileEx) lets a writer read the file's end and add to it before anyone else writes;
// threads of one process share the file and need a mutex of their own besides.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/FileSystem.h"

namespace orvanta::files {

class AppendingFile {
  public:
    AppendingFile() = default;
    ~AppendingFile();
    AppendingFile(const AppendingFile&) = delete;
    AppendingFile& operator=(const AppendingFile&) = delete;

    // Opens path (UTF-8), creating it empty where missing. Refuses a folder, a link as the
    // last name (never followed), anything but a regular file, and a file this user may not
    // both read and write. The problem in words, or nothing.
    std::optional<std::string> open(const std::string& path);
    bool isOpen() const { return handle_ != kNoHandle; }
    void close();

    // Waits for the lock every process appending to this file takes; false when it cannot.
    // Closing the file lets it go too.
    bool lock();
    void unlock();

    std::optional<uint64_t> size() const;
    // What lies between offset and the end of the file, or its first most bytes; nothing when
    // it cannot be read.
    std::optional<std::string> readFrom(uint64_t offset,
                                        std::size_t most = std::string::npos) const;
    // Adds bytes at the end of the file in one write, then forces them to the disk.
    bool append(std::string_view bytes);

  private:
    NativeHandle handle_ = kNoHandle;
};

}  // namespace orvanta::files
