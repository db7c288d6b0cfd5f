#include "cli/Interrupts.h"

#include <signal.h>

#include <iterator>

namespace orvanta::cli {
namespace {

// A closed terminal (SIGHUP) and Ctrl+\ (SIGQUIT) mean the same as Ctrl+C and a kill.
constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

InterruptFlag gInterrupted{false};

void onInterrupt(int) {
    gInterrupted.store(true);
}

}  // namespace

struct InterruptCatcher::Saved {
    struct sigaction previous[std::size(kCaughtSignals)];
};

InterruptCatcher::InterruptCatcher() {
    gInterrupted.store(false);
}

InterruptCatcher::~InterruptCatcher() {
    if (!saved_) {
        return;
    }
    for (std::size_t i = 0; i < std::size(kCaughtSignals); ++i) {
        sigaction(kCaughtSignals[i], &saved_->previous[i], nullptr);
    }
}

void InterruptCatcher::catchFromNow() {
    if (saved_) {
        return;
    }
    saved_ = std::make_unique<Saved>();
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Calls that can go on do so; a wait that the signal cuts short ends as a failed read,
    // which the transfer then puts down to the interruption.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kCaughtSignals); ++i) {
        sigaction(kCaughtSignals[i], &action, &saved_->previous[i]);
    }
}

const InterruptFlag& InterruptCatcher::flag() {
    return gInterrupted;
}

}  // namespace orvanta::cli
