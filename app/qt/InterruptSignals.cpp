#include "app/qt/InterruptSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace orvanta {
namespace {

constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kReadEnd = 0;
constexpr int kWriteEnd = 1;
constexpr int kNoPipe = -1;

// A signal handler reaches only what lives in static storage: the flag, and the pipe whose
// other end wakes the window thread.
InterruptFlag gInterrupted{false};
int gWakeFd = kNoPipe;

void noteSignal(int) {
    const int savedErrno = errno;
    gInterrupted.store(true);
    const char wake = 1;
    // Non-blocking: a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(gWakeFd, &wake, 1);
    errno = savedErrno;
}

}  // namespace

InterruptSignals::InterruptSignals(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal)) {
    int ends[2] = {kNoPipe, kNoPipe};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without the pipe the signals keep their usual effect.
        return;
    }
    gWakeFd = ends[kWriteEnd];
    notifier_ = new QSocketNotifier(ends[kReadEnd], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { takeSignal(); });
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // A wait that the signal cuts short ends as a failed read, which the transfer then puts
    // down to the interruption.
    action.sa_flags = SA_RESTART;
    for (const int caught : kCaughtSignals) {
        sigaction(caught, &action, nullptr);
    }
}

const InterruptFlag& InterruptSignals::flag() {
    return gInterrupted;
}

void InterruptSignals::takeSignal() {
    char drained[16];
    while (::read(static_cast<int>(notifier_->socket()), drained, sizeof drained) > 0) {
    }
    if (onSignal_) {
        onSignal_();
    }
}

}  // namespace orvanta
