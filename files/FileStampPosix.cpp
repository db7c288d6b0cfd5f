/*
 * Takes stamps from the metadata of an open file or a path, both through stampFrom, so an
 * unchanged file gives equal stamps either way.
 */
#include <sys/stat.h>

#include "files/FileStamp.h"

namespace orvanta::files {
namespace {

// Seconds and nanoseconds join into one count: 2 s and 5 ns give 2'000'000'005.
FileStamp stampFrom(const struct stat& status) {
    return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
            static_cast<uint64_t>(status.st_size),
            int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
}

}  // namespace

std::optional<FileStamp> stampOf(std::FILE* file) {
    struct stat status {};
    if (file == nullptr || fstat(fileno(file), &status) != 0) {
        return std::nullopt;
    }
    return stampFrom(status);
}

std::optional<FileStamp> stampAt(const char* path) {
    struct stat status {};
    // stat follows a symbolic link, so the stamp is its target's.
    if (stat(path, &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return stampFrom(status);
}

}  // namespace orvanta::files
