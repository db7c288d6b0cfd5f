#include "tests/support/Unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace orvanta::testing {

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
        const std::string result = becomeUnprivileged() ? f() : "cannot become unprivileged";
        const ssize_t written = write(answer[1], result.data(), result.size());
        _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    close(answer[1]);
    std::string result;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(answer[0], buffer, sizeof buffer)) > 0) {
        result.append(buffer, static_cast<std::size_t>(got));
    }
    close(answer[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}

}  // namespace orvanta::testing
