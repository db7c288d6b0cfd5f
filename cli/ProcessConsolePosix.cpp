#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "cli/ProcessConsole.h"

namespace orvanta::cli {
namespace {

// A closed descriptor 0, 1 or 2 would be taken by the next file opened, which would then get
// the status lines; /dev/null holds its place. True when it was closed.
bool holdPlace(int fd, int flags) {
    if (::fcntl(fd, F_GETFD) >= 0) {
        return false;
    }
    const int opened = ::open("/dev/null", flags | O_NOCTTY);
    if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
    }
    return true;
}

}  // namespace

ProcessConsole::ProcessConsole(int argc, char** argv) : arguments_(argv, argv + argc) {
    holdPlace(STDIN_FILENO, O_RDONLY);
    const bool outClosed = holdPlace(STDOUT_FILENO, O_WRONLY);
    const bool errClosed = holdPlace(STDERR_FILENO, O_WRONLY);
    startedWithoutOutput_ = outClosed || errClosed;
    drawsProgress_ = ::isatty(STDERR_FILENO) != 0;
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
}

ProcessConsole::~ProcessConsole() = default;

void ProcessConsole::waitForKeyPress() const {}

}  // namespace orvanta::cli
