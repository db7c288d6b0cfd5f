#pragma once
// A HID bus in memory: simulated devices in an enumeration order, behind the same backend
// interface as real hidapi.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "devices/HidBackend.h"
#include "sim/BusMeter.h"
#include "sim/BusPace.h"
#include "sim/VirtualDevice.h"

namespace orvanta::sim {

class VirtualHidBus final : public HidBackend {
  public:
    explicit VirtualHidBus(BusTiming timing = BusTiming::Instant, BusPace pace = BusPace::Unpaced)
        : clock_(std::make_shared<BusClock>(timing, pace)) {}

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

    BusTiming timing() const { return clock_->timing(); }
    // Time-outs and write delays that Instant timing skipped, added up; on a paced bus also
    // the frames the reports waited for.
    int64_t virtualElapsedMs() const { return clock_->virtualElapsedMs(); }
    void addVirtualElapsed(int64_t ms) { clock_->addVirtualElapsed(ms); }
    BusPace pace() const { return clock_->pace(); }
    BusClock& clock() { return *clock_; }
    // The clock as the devices hold it, for reading the time after the bus is gone.
    std::shared_ptr<const BusClock> sharedClock() const { return clock_; }

    // Meters the reports and the devices' work from now on. Set before the bus is used; it
    // may outlive the bus.
    void meter(std::shared_ptr<BusMeter> meter) { meter_ = std::move(meter); }
    void countReport(ReportDirection direction) {
        if (meter_) {
            ++(direction == ReportDirection::Out ? meter_->reportsOut : meter_->reportsIn);
        }
    }
    // Runs a write or a read of the bus, its CPU time metered when asked.
    template <typename Work>
    int runMetered(Work&& work) {
        if (!meter_) {
            return work();
        }
        const int64_t before = meter_->threadCpuNs();
        const int result = work();
        meter_->simulationNs += meter_->threadCpuNs() - before;
        return result;
    }

  private:
    HidOpenAttempt openDevice(std::shared_ptr<VirtualDevice> device);

    const std::shared_ptr<BusClock> clock_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<VirtualDevice>> devices_;
    uint64_t attachments_ = 0;
    uint64_t ports_ = 0;
    std::shared_ptr<BusMeter> meter_;
};

}  // namespace orvanta::sim
