#pragma once
// Whether the window may close now. A close asked for while a handler moves data to or from
// the instrument waits until that handler has ended, so that no write is cut off half-way and
// no save leaves a partial file; before the transfer (a bootloader wait, a dialog) and between
// handlers a close goes ahead at once. Window thread and worker alike.
#include <condition_variable>
#include <mutex>

namespace orvanta {

class CloseGuard {
  public:
    enum class CloseAnswer { CloseNow, Held };

    // Window thread: the user (or a signal) asks to close. Held while a transfer runs; the
    // close is then due when the handler ends. Once CloseNow was answered the window goes away
    // and no transfer begins any more.
    CloseAnswer requestClose();
    // Worker: a transfer begins. Once a close has gone ahead, waits for the process to end
    // instead: nothing is written after the window has gone.
    void transferStarted();
    // Worker: the running handler has ended; true when a held close is due now. No transfer
    // begins after that.
    bool handlerEnded();
    bool closeHeld() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable neverReopens_;
    bool transferring_ = false;  // a transfer began in the running handler
    bool held_ = false;
    bool closing_ = false;
};

}  // namespace orvanta
