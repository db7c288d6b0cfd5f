#pragma once
// Root ignores file modes, so checks of what a user may not do run as "nobody".
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orvanta::testing {

// The user and group id of "nobody".
inline constexpr uid_t kUnprivilegedId = 65534;

// Makes the calling process that user; false when it cannot.
bool becomeUnprivileged();
// Runs f in a child process as that user, with TMPDIR /tmp, when this process is root, else
// directly; returns what f returns.
std::string asUnprivilegedUser(const std::function<std::string()>& f);

// A folder of mode 0755 in /tmp, for what that user must run or read: the clone, the build
// folder and TMPDIR may sit in folders that only their owner can enter, and the umask may be
// 077. Removed with the object.
class SharedFolder {
  public:
    SharedFolder();
    ~SharedFolder();
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Copies file in, readable and executable by everyone; returns the copy's path.
    std::filesystem::path copyIn(const std::filesystem::path& file) const;
    // Why another user cannot reach the folder (a folder on the way that others may not
    // enter), for a test to skip with; nothing when it can.
    std::optional<std::string> unreachable() const;

  private:
    std::filesystem::path path_;
};

}  // namespace orvanta::testing
