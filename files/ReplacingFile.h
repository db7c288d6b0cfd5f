#pragma once
// A file that replaces the one at its target path only when it is committed. It is written
// under a new hidden name of fixed length (".orvanta-" + 12 hexadecimal digits + ".tmp") in
// the folder where the target really lives (a symbolic link is followed, so the link stays and
// its target is replaced), forced to the disk, and renamed over the target, after which the
// folder is forced to the disk too. So a failed, abandoned or interrupted save leaves an
// earlier file exactly as it was, and a committed one survives a power cut.
//
// An earlier file that could not be opened for writing in place (read-only, not a regular
// file) is refused, and a replacement keeps its owner and group where this process may set
// them, and its permission bits. Other hard links of the earlier file keep the old content;
// a folder without write access refuses the save.
//
// One thread writes; abandon() may come from any thread.
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "files/FileSystem.h"

namespace orvanta::files {

class ReplacingFile {
  public:
    static constexpr std::size_t kTemporaryNameLength = 25;

    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the new, empty temporary file for target; false when the target may not be
    // replaced or the file cannot be created.
    bool create(const std::string& target);
    bool isOpen() const { return file_ != kNoHandle; }
    // Open and no write has failed.
    bool good() const { return isOpen() && !failed_; }
    // Appends bytes; false when the file is not open or a write failed. A failed write is
    // remembered: commit() then fails too.
    bool append(std::span<const uint8_t> bytes);
    // Bytes appended so far.
    int64_t size() const { return size_; }
    // Writes everything out, forces it to the disk and moves it over the target; false, and
    // nothing kept, when any of it failed, the file was abandoned, or what is at the target
    // now may not be replaced (a FIFO or a link swapped in). True once the move has happened,
    // even when the folder could not be forced to the disk after it (see folderForced).
    bool commit();
    // The last commit forced the folder's new entry to the disk; false when only that failed.
    bool folderForced() const { return folderForced_; }
    // The last commit failed because the system refused the rename itself (EPERM: an
    // append-only folder), though the file had been written whole.
    bool renameRefused() const { return renameRefused_; }
    // The temporary file of the last attempt when it could not be removed; empty when none
    // is left.
    const std::string& leftover() const { return leftover_; }
    // Closes and deletes the temporary file; the target stays as it was.
    void discard();
    // Any thread, for a process that is about to end: deletes the temporary file at once; a
    // later commit() fails.
    void abandon();

  private:
    bool flush();
    void closeAll();

    NativeHandle file_ = kNoHandle;
    std::vector<uint8_t> buffer_;
    int64_t size_ = 0;
    bool failed_ = false;
    bool folderForced_ = true;
    bool renameRefused_ = false;
    std::string leftover_;

    // Shared with abandon().
    std::mutex names_;
    NativeHandle folder_ = kNoHandle;
    std::string folderName_;
    std::string targetName_;
    std::string temporaryName_;
    bool abandoned_ = false;
};

}  // namespace orvanta::files
