#pragma once
// The operating system's file calls that the tool's file handling is built from, one form per
// platform (PosixFileSystem.cpp, WindowsFileSystem.cpp). Every file the tool opens is opened
// without waiting (a FIFO or a device at a chosen name never blocks) and must be a regular file,
// checked on what was opened. Any thread; each call works only on what it is given.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

namespace orvanta::files {

// An open file or folder: a descriptor on POSIX (-1 for none), a HANDLE on Windows (null for
// none).
#ifdef _WIN32
using NativeHandle = void*;
inline constexpr NativeHandle kNoHandle = nullptr;
#else
using NativeHandle = int;
inline constexpr NativeHandle kNoHandle = -1;
#endif

// Opens an existing regular file for binary reading. Null when it cannot be opened or is no
// regular file; errno then says why (ENOENT: missing, EISDIR: a folder, EINVAL: a FIFO, device
// or socket).
std::FILE* openRegularFile(const char* path);

// The name that path ends in once its trailing symbolic links are followed, so that a
// replacement lands where the link points; nothing for a link loop, or for a link that the
// system itself would not follow (POSIX: one that someone else planted in a sticky folder that
// everyone may write, as fs.protected_symlinks takes it, whether last or a folder on the way).
std::optional<std::string> followLinks(const std::string& path);
// Whether a folder on the way to path's last name is such a planted link (POSIX; never on
// Windows), which the system with protected symlinks on would refuse to follow.
bool plantedLinkOnTheWay(const std::string& path);

// The folder a replacement is made in; kNoHandle when it cannot be opened, or (Linux) when it
// is append-only, where no rename can succeed.
NativeHandle openFolder(const std::string& folder);

// What a replacement keeps of the file it replaces.
struct Ownership {
    uint32_t owner = 0;
    uint32_t group = 0;
    uint32_t mode = 0;  // permission bits
};
enum class Existing { None, Writable, Refused };
// Whether name in folder exists and could be opened for writing in place (a regular file,
// access allowed, and in a sticky folder one that this user may replace); for a writable one,
// its ownership. None when the name is free.
Existing probeTarget(NativeHandle folder, const std::string& name, Ownership& ownership);

// Creates name in folder, new and empty; never opens or follows anything already there.
// kNoHandle when it cannot; taken says whether the name was in use.
NativeHandle createNewFile(NativeHandle folder, const std::string& name, bool& taken);
// Gives file the owner and group where this process may, then the permission bits.
void adoptOwnership(NativeHandle file, const Ownership& ownership);
bool writeAll(NativeHandle file, std::span<const uint8_t> bytes);
// Forces the file's data to the disk.
bool syncFile(NativeHandle file);
// Moves from over to within folder in one step, then forces the folder's entry to the disk.
bool replaceName(NativeHandle folder, const std::string& from, const std::string& to);
void removeName(NativeHandle folder, const std::string& name);
void closeHandle(NativeHandle handle);

// An exclusive lock on a lock file, held until destroyed (processes that want it wait).
class FileLock {
  public:
    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept : handle_(other.handle_) { other.handle_ = kNoHandle; }
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;

    // Creates the file where missing (never through a link) and takes its lock; when another
    // process holds it, calls beforeWaiting once and waits. False, errno set, when it cannot.
    template <typename BeforeWaiting>
    bool lock(const std::string& path, BeforeWaiting&& beforeWaiting) {
        if (!open(path)) {
            return false;
        }
        if (tryLock()) {
            return true;
        }
        beforeWaiting();
        return waitForLock();
    }
    bool held() const { return handle_ != kNoHandle; }

  private:
    bool open(const std::string& path);
    bool tryLock();
    bool waitForLock();

    NativeHandle handle_ = kNoHandle;
};

}  // namespace orvanta::files
