#pragma once
// A request to end a wait early, made from another thread (the window's Esc or Cancel) and
// taken by the waiting worker between its checks and during its pauses.
#include <condition_variable>
#include <mutex>

namespace orvanta {

class WaitCancel {
  public:
    // Any thread.
    void request();
    bool requested() const;
    // The waiting thread, before the wait begins: a request made before it does not count.
    void clear();
    // Waits about ms milliseconds, less when a request comes; true when one came.
    bool waitFor(int ms);

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool requested_ = false;
};

}  // namespace orvanta
