#pragma once
// A file that replaces the one at its target path only when it is committed: it is written
// under a new name in the target's folder and renamed over the target at the end, so a
// failed or abandoned save leaves an earlier file untouched and no temporary file behind.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace orvanta {

class ReplacingFile {
  public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates a new, empty temporary file beside target; false when it cannot be created.
    bool create(const std::string& target);
    bool isOpen() const { return file_ != nullptr; }
    // Open and no write has failed.
    bool good() const { return file_ != nullptr && !failed_; }
    // Appends bytes; false when the file is not open or the write failed. A failed write
    // is remembered: commit() then fails too.
    bool append(std::span<const uint8_t> bytes);
    // Bytes appended so far.
    int64_t size() const { return size_; }
    // Writes everything out and moves it over the target; false, and nothing kept, when a
    // write, the close or the rename failed.
    bool commit();
    // Closes and deletes the temporary file; the target stays as it was.
    void discard();

  private:
    std::FILE* file_ = nullptr;
    std::string target_;
    std::string temporary_;
    int64_t size_ = 0;
    bool failed_ = false;
};

}  // namespace orvanta
