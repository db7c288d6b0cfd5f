#pragma once
// --trace FILE: the trace streams while the command runs, so it cannot go through the
// replacing writer; instead it is opened without waiting (a FIFO swapped in is refused, never
// waited for), must be a regular file, may not be any file the command reads or writes, and
// is emptied only once all of that holds. Its write errors are kept for the end of the run.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace orvanta::cli {

class TraceFile {
  public:
    TraceFile() : stream_(&buffer_) {}
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // Opens path (UTF-8). commandFiles: what the command reads or writes, existing or not;
    // stateFolder: a --sim-state folder, whose files are the command's too (empty for none).
    // A problem for standard error when refused; the file is then as it was (a file made for
    // the check is removed).
    std::optional<std::string> open(const std::string& path,
                                    const std::vector<std::filesystem::path>& commandFiles,
                                    const std::filesystem::path& stateFolder);
    std::ostream& stream() { return stream_; }
    // Flushes and closes; false when any line did not reach the file.
    bool close();

  private:
    class Buffer final : public std::streambuf {
      public:
        std::FILE* file = nullptr;

      protected:
        int overflow(int c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;
    };

    Buffer buffer_;
    std::ostream stream_;
};

// The platform's part: opens path for writing without waiting and without emptying it,
// creating it when missing (created then says so). Null, with a reason, when it cannot be
// opened or is no regular file.
std::FILE* openTraceStream(const std::filesystem::path& path, bool& created, std::string& reason);
// Empties the opened trace.
bool emptyTraceStream(std::FILE* file);

}  // namespace orvanta::cli
