/*
 * Runs a test's function without root's rights by forking, dropping the rights in the child and
 * sending the resulting string back through a pipe. SharedFolder supplies files such a child can
 * reach, and unreachable() reports when a folder above it bars the way.
 */
#include "tests/support/Unprivileged.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace orvanta::testing {

namespace fs = std::filesystem;

// The user id goes last: once it is changed, the process may no longer change its groups.
bool becomeUnprivileged() {
    return setgroups(0, nullptr) == 0 && setgid(kUnprivilegedId) == 0 &&
           setuid(kUnprivilegedId) == 0;
}

std::string asUnprivilegedUser(const std::function<std::string()>& f) {
    if (geteuid() != 0) {
        return f();
    }
    int answer[2];
    if (pipe(answer) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        close(answer[0]);
        // This process's TMPDIR may be one that only root can enter.
        setenv("TMPDIR", "/tmp", 1);
        const std::string result = becomeUnprivileged() ? f() : "cannot become unprivileged";
        const ssize_t written = write(answer[1], result.data(), result.size());
        // Leaves without the exit handlers and stream flushes inherited from the parent, which
        // would otherwise run twice.
        _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    // While the parent held this end open, read() below would never report the end of the data.
    close(answer[1]);
    std::string result;
    char buffer[4096];
    ssize_t got = 0;
    // Read to the end before waitpid(): a child with more output than the pipe holds would block
    // in write() and never exit.
    while ((got = read(answer[0], buffer, sizeof buffer)) > 0) {
        result.append(buffer, static_cast<std::size_t>(got));
    }
    close(answer[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}

SharedFolder::SharedFolder() {
    // /tmp itself rather than TMPDIR, which may be private.
    std::string pattern = "/tmp/orvanta-shared-XXXXXX";
    // Replaces the X characters in place, so pattern then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
    // Explicitly, whatever the umask.
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
}

SharedFolder::~SharedFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path SharedFolder::copyIn(const fs::path& file) const {
    const fs::path copy = path_ / file.filename();
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return copy;
}

std::optional<std::string> SharedFolder::unreachable() const {
    // Starts above path_, whose own mode the constructor has set: first /tmp, then /. The root is
    // its own parent, hence the explicit stop there.
    for (fs::path folder = path_.parent_path();; folder = folder.parent_path()) {
        struct stat status {};
        if (stat(folder.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) {
            return folder.string() + " may not be entered by other users";
        }
        if (folder == folder.root_path()) {
            return std::nullopt;
        }
    }
}

}  // namespace orvanta::testing
