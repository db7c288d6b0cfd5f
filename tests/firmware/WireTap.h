#pragma once
// Sees what the tool puts on the wire: a backend in front of the virtual bus that keeps every
// write (head bytes, length, time-out) and its result, and a progress sink that keeps values.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "devices/HidBackend.h"
#include "devices/ProgressSink.h"

namespace orvanta::testing {

struct TappedWrite {
    std::array<uint8_t, 16> head{};  // the first 16 bytes, report id first
    std::size_t length = 0;
    int timeoutMs = 0;
    int result = 0;
};

class WireTap final : public HidBackend {
  public:
    explicit WireTap(HidBackend& inner) : inner_(inner) {}
    std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) override {
        return inner_.enumerate(vendorId, productId);
    }
    HidOpenAttempt tryOpenPath(const std::string& path) override;

    const std::vector<TappedWrite>& writes() const { return writes_; }
    int opens() const { return opens_; }

  private:
    friend class TappedHandle;
    std::unique_ptr<HidHandle> tapped(std::unique_ptr<HidHandle> inner);
    HidBackend& inner_;
    std::vector<TappedWrite> writes_;
    int opens_ = 0;
};

class ProgressLog final : public ProgressSink {
  public:
    void advanceProgress(int32_t value) override {
        values.push_back(value);
        if (hook) {
            hook(value);
        }
    }
    std::vector<int32_t> values;
    std::function<void(int32_t)> hook;
};

}  // namespace orvanta::testing
