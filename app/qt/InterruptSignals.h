#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGQUIT (Ctrl+C in the terminal that started the window, a kill,
// the session's end, Ctrl+\) while the window runs: each sets the flag that the saves and the
// firmware writers check between their steps, so a transfer ends cleanly at its next safe
// point, and then asks the window thread to close the window. One object per process, made
// on the window thread after the QApplication and never destroyed.
#include <QObject>
#include <functional>

#include "devices/InterruptFlag.h"

class QSocketNotifier;

namespace orvanta {

class InterruptSignals final : public QObject {
  public:
    // From now on; onSignal runs on the window thread after each signal.
    explicit InterruptSignals(std::function<void()> onSignal);
    InterruptSignals(const InterruptSignals&) = delete;
    InterruptSignals& operator=(const InterruptSignals&) = delete;

    // What the signals set, for ToolServices::watchInterrupts.
    static const InterruptFlag& flag();

  private:
    void takeSignal();

    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace orvanta
