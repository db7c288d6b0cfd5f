#pragma once
// A HID bus in memory: simulated devices in an enumeration order, behind the same backend
// interface as real hidapi.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "devices/HidBackend.h"
#include "sim/VirtualDevice.h"

namespace orvanta::sim {

class VirtualHidBus final : public HidBackend {
  public:
    explicit VirtualHidBus(BusTiming timing = BusTiming::Instant) : timing_(timing) {}

    // Appends a device to the enumeration order and gives it the next path ("virtual:0",
    // "virtual:1", ... in the order of attachment); it can be opened from then on.
    void attach(std::shared_ptr<VirtualDevice> device);
    // Removes a device from the bus as if unplugged: handles open on it fail from now on.
    void detach(VirtualDevice& device);
    // Removes it from the enumeration only; an open handle keeps working (a device that
    // re-enumerates once the host lets go of it).
    void removeFromEnumeration(const VirtualDevice& device);
    std::vector<std::shared_ptr<VirtualDevice>> devices() const;
    // A port of its own for each simulated instrument: "1-1", "1-2", ... in the order asked.
    std::string newPort();

    std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) override;
    HidOpenAttempt tryOpenPath(const std::string& path) override;

    BusTiming timing() const { return timing_; }
    // Time-outs and write delays that Instant timing skipped, added up.
    int64_t virtualElapsedMs() const { return elapsedMs_.load(); }
    void addVirtualElapsed(int64_t ms) { elapsedMs_ += ms; }

  private:
    HidOpenAttempt openDevice(std::shared_ptr<VirtualDevice> device);

    const BusTiming timing_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<VirtualDevice>> devices_;
    uint64_t attachments_ = 0;
    uint64_t ports_ = 0;
    std::atomic<int64_t> elapsedMs_{0};
};

}  // namespace orvanta::sim
