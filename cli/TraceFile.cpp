#include "cli/TraceFile.h"

#include <system_error>

#include "cli/PathNames.h"
#include "files/Utf8Paths.h"

namespace orvanta::cli {
namespace {

namespace fs = std::filesystem;

// The same file by device and inode where both exist; else the same path once resolved, for
// a file that the command would create.
bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code failed;
    if (fs::exists(a, failed) && fs::exists(b, failed)) {
        return fs::equivalent(a, b, failed);
    }
    return fs::weakly_canonical(a, failed) == fs::weakly_canonical(b, failed);
}

}  // namespace

TraceFile::~TraceFile() {
    close();
}

std::optional<std::string> TraceFile::open(const std::string& path,
                                           const std::vector<fs::path>& commandFiles,
                                           const fs::path& stateFolder) {
    const fs::path file = absolutePath(path);
    bool created = false;
    std::string reason;
    std::FILE* opened = openTraceStream(file, created, reason);
    if (opened == nullptr) {
        return path + ": cannot be written (" + reason + ")";
    }
    std::optional<std::string> problem;
    for (const fs::path& other : commandFiles) {
        if (sameFile(file, other)) {
            problem = path + ": is the command's own file " + utf8FromPath(other);
        }
    }
    if (!stateFolder.empty() && sameFile(file.parent_path(), fs::absolute(stateFolder))) {
        problem = path + ": is in the --sim-state folder, whose files the run replaces";
    }
    if (!problem && !emptyTraceStream(opened)) {
        problem = path + ": cannot be written";
    }
    if (problem) {
        std::fclose(opened);
        if (created) {
            std::error_code ignored;
            fs::remove(file, ignored);
        }
        return problem;
    }
    buffer_.file = opened;
    return std::nullopt;
}

bool TraceFile::close() {
    if (buffer_.file == nullptr) {
        return true;
    }
    const bool flushed = static_cast<bool>(stream_.flush());
    const bool closed = std::fclose(buffer_.file) == 0;
    buffer_.file = nullptr;
    return flushed && closed;
}

int TraceFile::Buffer::overflow(int c) {
    if (c == traits_type::eof()) {
        return traits_type::not_eof(c);
    }
    return std::fputc(c, file) == EOF ? traits_type::eof() : c;
}

std::streamsize TraceFile::Buffer::xsputn(const char* text, std::streamsize count) {
    return static_cast<std::streamsize>(
        std::fwrite(text, 1, static_cast<std::size_t>(count), file));
}

int TraceFile::Buffer::sync() {
    return std::fflush(file) == 0 ? 0 : -1;
}

}  // namespace orvanta::cli
