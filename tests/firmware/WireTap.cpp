/*
 * Puts a recorder between the tool and a HidBackend: tryOpenPath opens through the inner backend
 * and wraps the handle, whose writes then land in the WireTap's one list, in the order they
 * return. The WireTap must outlive its handles, which refer to it.
 */
#include "tests/firmware/WireTap.h"

#include <algorithm>

namespace orvanta::testing {

class TappedHandle final : public HidHandle {
  public:
    TappedHandle(WireTap& tap, std::unique_ptr<HidHandle> inner)
        : tap_(tap), inner_(std::move(inner)) {}

    int write(const uint8_t* data, std::size_t length, int timeoutMs) override {
        TappedWrite record;
        // A write shorter than 16 bytes leaves the rest of head at zero.
        std::copy_n(data, std::min(length, record.head.size()), record.head.begin());
        record.length = length;
        record.timeoutMs = timeoutMs;
        record.result = inner_->write(data, length, timeoutMs);
        tap_.writes_.push_back(record);
        return record.result;
    }
    int read(uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
        return inner_->read(buffer, capacity, timeoutMs);
    }

  private:
    WireTap& tap_;
    std::unique_ptr<HidHandle> inner_;
};

HidOpenAttempt WireTap::tryOpenPath(const std::string& path) {
    HidOpenAttempt attempt = inner_.tryOpenPath(path);
    attempt.handle = tapped(std::move(attempt.handle));
    return attempt;
}

std::unique_ptr<HidHandle> WireTap::tapped(std::unique_ptr<HidHandle> inner) {
    // A failed open keeps its null handle and is not counted.
    if (!inner) {
        return nullptr;
    }
    ++opens_;
    return std::make_unique<TappedHandle>(*this, std::move(inner));
}

}  // namespace orvanta::testing
