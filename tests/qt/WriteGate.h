#pragma once
// A backend in front of another that holds the writer at one write until the test lets it
// go, or calls a hook there: the place "during a transfer" of the window tests.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/HidBackend.h"

namespace orvanta::testing {

class WriteGate final : public HidBackend {
  public:
    // At the atWrite-th write through any device (from 1): runs atGate, then, when holds,
    // waits until release().
    WriteGate(HidBackend& inner, int atWrite, bool holds, std::function<void()> atGate = {})
        : inner_(inner), atWrite_(atWrite), holds_(holds), atGate_(std::move(atGate)) {}

    ClaimSite claimSite() override { return inner_.claimSite(); }
    std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) override {
        return inner_.enumerate(vendorId, productId);
    }
    HidOpenAttempt tryOpenPath(const std::string& path) override {
        HidOpenAttempt attempt = inner_.tryOpenPath(path);
        if (attempt.handle) {
            attempt.handle = std::make_unique<Handle>(*this, std::move(attempt.handle));
        }
        return attempt;
    }

    bool holding() const {
        std::lock_guard lock(mutex_);
        return holding_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    class Handle final : public HidHandle {
      public:
        Handle(WriteGate& gate, std::unique_ptr<HidHandle> inner)
            : gate_(gate), inner_(std::move(inner)) {}
        int write(const uint8_t* data, std::size_t length, int timeoutMs) override {
            gate_.pass();
            return inner_->write(data, length, timeoutMs);
        }
        int read(uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
            return inner_->read(buffer, capacity, timeoutMs);
        }
        std::string failureReason() const override { return inner_->failureReason(); }

      private:
        WriteGate& gate_;
        std::unique_ptr<HidHandle> inner_;
    };

    void pass() {
        std::unique_lock lock(mutex_);
        if (++writes_ != atWrite_) {
            return;
        }
        if (atGate_) {
            atGate_();
        }
        if (holds_) {
            holding_ = true;
            changed_.wait(lock, [this] { return released_; });
            holding_ = false;
        }
    }

    HidBackend& inner_;
    const int atWrite_;
    const bool holds_;
    const std::function<void()> atGate_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int writes_ = 0;
    bool holding_ = false;
    bool released_ = false;
};

}  // namespace orvanta::testing
