#include "files/ReplacingFile.h"

#include <cerrno>
#include <filesystem>
#include <random>

#include "files/Utf8Paths.h"

namespace orvanta::files {
namespace {

constexpr std::size_t kWriteBufferBytes = 64 * 1024;
constexpr int kCreateAttempts = 100;

// Random, so that concurrent writers in one folder never meet and a name left by a killed
// process is no obstacle; the same length whatever the target's name, which may already be
// as long as a name can be.
std::string temporaryName() {
    std::random_device random;
    const uint64_t value = (uint64_t{random()} << 32 | random()) & 0xFFFFFFFFFFFFull;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string name = ".orvanta-";
    for (int shift = 44; shift >= 0; shift -= 4) {
        name += kDigits[(value >> shift) & 0xF];
    }
    return name + ".tmp";
}

struct SplitPath {
    std::string folder;
    std::string name;
};

// By the path's own rules: Windows paths also separate with '\' and begin with a drive.
SplitPath split(const std::string& path) {
    const std::filesystem::path whole = pathFromUtf8(path);
    const std::filesystem::path folder = whole.parent_path();
    return {folder.empty() ? "." : utf8FromPath(folder), utf8FromPath(whole.filename())};
}

}  // namespace

static_assert(sizeof(".orvanta-000000000000.tmp") - 1 == ReplacingFile::kTemporaryNameLength);

ReplacingFile::~ReplacingFile() {
    discard();
}

bool ReplacingFile::create(const std::string& target) {
    discard();
    size_ = 0;
    failed_ = false;
    folderForced_ = true;
    renameRefused_ = false;
    leftover_.clear();
    const std::optional<std::string> resolved = followLinks(target);
    if (!resolved) {
        return false;
    }
    const SplitPath where = split(*resolved);
    if (where.name.empty()) {
        return false;
    }
    std::lock_guard lock(names_);
    abandoned_ = false;
    folder_ = openFolder(where.folder);
    if (folder_ == kNoHandle) {
        return false;
    }
    folderName_ = where.folder;
    Ownership ownership;
    const Existing existing = probeTarget(folder_, where.name, ownership);
    if (existing == Existing::Refused) {
        closeAll();
        return false;
    }
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string name = temporaryName();
        bool taken = false;
        file_ = createNewFile(folder_, name, taken);
        if (file_ != kNoHandle) {
            if (existing == Existing::Writable) {
                adoptOwnership(file_, ownership);
            }
            targetName_ = where.name;
            temporaryName_ = std::move(name);
            buffer_.reserve(kWriteBufferBytes);
            return true;
        }
        if (!taken) {
            break;
        }
    }
    closeAll();
    return false;
}

bool ReplacingFile::append(std::span<const uint8_t> bytes) {
    if (!good()) {
        return false;
    }
    if (buffer_.size() + bytes.size() > kWriteBufferBytes && !flush()) {
        return false;
    }
    if (bytes.size() >= kWriteBufferBytes) {
        if (!writeAll(file_, bytes)) {
            failed_ = true;
            return false;
        }
    } else {
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    }
    size_ += static_cast<int64_t>(bytes.size());
    return true;
}

bool ReplacingFile::flush() {
    if (!buffer_.empty() && !writeAll(file_, buffer_)) {
        failed_ = true;
    }
    buffer_.clear();
    return !failed_;
}

bool ReplacingFile::commit() {
    if (!isOpen()) {
        return false;
    }
    const bool written = flush() && syncFile(file_);
    std::lock_guard lock(names_);
    // A FIFO, a link or a file of another user swapped in during the write stays.
    Ownership unused;
    errno = 0;
    bool replaced = written && !abandoned_ &&
                    probeTarget(folder_, targetName_, unused) != Existing::Refused &&
                    replaceName(folder_, temporaryName_, targetName_);
    renameRefused_ = !replaced && errno == EPERM;
    if (!replaced && written && !abandoned_ &&
        probeTarget(folder_, temporaryName_, unused) == Existing::None) {
        // The move happened; only forcing the folder to the disk failed.
        replaced = true;
        folderForced_ = false;
    }
    if (replaced) {
        temporaryName_.clear();
    }
    closeAll();
    return replaced;
}

void ReplacingFile::discard() {
    std::lock_guard lock(names_);
    closeAll();
}

void ReplacingFile::abandon() {
    std::lock_guard lock(names_);
    abandoned_ = true;
    if (!temporaryName_.empty()) {
        removeName(folder_, temporaryName_);
        temporaryName_.clear();
    }
}

// With names_ held.
void ReplacingFile::closeAll() {
    closeHandle(file_);
    file_ = kNoHandle;
    buffer_.clear();
    if (!temporaryName_.empty()) {
        removeName(folder_, temporaryName_);
        // An append-only folder, for one, keeps it.
        Ownership unused;
        if (probeTarget(folder_, temporaryName_, unused) != Existing::None) {
            leftover_ = utf8FromPath(pathFromUtf8(folderName_) / pathFromUtf8(temporaryName_));
        }
        temporaryName_.clear();
    }
    closeHandle(folder_);
    folder_ = kNoHandle;
    targetName_.clear();
}

}  // namespace orvanta::files
