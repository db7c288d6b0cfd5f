#pragma once
#include <mutex>
#include <vector>

#include "sim/VirtualDevice.h"

namespace orvanta::sim {

// A plain device that keeps every output report it receives and answers nothing by itself.
class RecordingDevice final : public VirtualDevice {
  public:
    using VirtualDevice::VirtualDevice;

    std::vector<std::vector<uint8_t>> outputs() const {
        std::lock_guard lock(recordMutex_);
        return outputs_;
    }

  protected:
    void onOutput(std::span<const uint8_t> report) override {
        std::lock_guard lock(recordMutex_);
        outputs_.emplace_back(report.begin(), report.end());
    }

  private:
    mutable std::mutex recordMutex_;
    std::vector<std::vector<uint8_t>> outputs_;
};

}  // namespace orvanta::sim
