#include "sim/uhid/BridgeSignals.h"

#include <signal.h>

namespace orvanta::sim {
namespace {

// Set by the handlers, read by the tool's one loop: the process-wide state a handler needs.
volatile sig_atomic_t stopFlag = 0;
volatile sig_atomic_t resetFlag = 0;

void onStop(int) {
    stopFlag = 1;
}

void onReset(int) {
    resetFlag = 1;
}

}  // namespace

void installBridgeSignals() {
    struct sigaction action {};
    action.sa_handler = onStop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    action.sa_handler = onReset;
    sigaction(SIGUSR1, &action, nullptr);
}

bool stopRequested() {
    return stopFlag != 0;
}

bool takeResetRequest() {
    if (resetFlag == 0) {
        return false;
    }
    resetFlag = 0;
    return true;
}

}  // namespace orvanta::sim
