#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGQUIT (Ctrl+C, a plain kill, a closed terminal, Ctrl+\) during
// the part of a command that must not be cut off: while an InterruptCatcher catches, they only set
// its flag, which the saves and the firmware writers check between their steps, so the command ends
// cleanly on its own. Before and after, they end the process at once, as usual. One catcher at a
// time; main thread.
#include <memory>

#include "devices/InterruptFlag.h"

namespace orvanta::cli {

class InterruptCatcher {
  public:
    // Not catching yet; the flag is cleared.
    InterruptCatcher();
    // Restores the handling that was in place before catching.
    ~InterruptCatcher();
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

    // From now on; again is harmless.
    void catchFromNow();
    bool caught() const { return flag().load(); }
    // The flag the signals set: the one process-wide state.
    static const InterruptFlag& flag();

  private:
    struct Saved;
    std::unique_ptr<Saved> saved_;  // while catching: the handling before
};

}  // namespace orvanta::cli
