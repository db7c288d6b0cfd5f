/*
 * Keeps the list of attached simulated devices and opens them by path, giving out handles that
 * pass each write and read to the device through the bus's meter. The bus mutex guards the list
 * and the two counters. Some calls take a device's own mutex while holding it, so the order is bus
 * first, device second. Opening happens after the bus mutex is released, because the device's
 * opening hook runs then.
 */
#include "sim/VirtualHidBus.h"

#include <algorithm>
#include <string>

namespace orvanta::sim {

// Shares ownership of the device, so a detached device lives on until its handle is closed, but
// holds the bus by reference and must not outlive it. The constructor and destructor keep the
// device's count of open handles in balance.
class VirtualHandle final : public HidHandle {
  public:
    VirtualHandle(VirtualHidBus& bus, std::shared_ptr<VirtualDevice> device)
        : bus_(bus), device_(std::move(device)) {
        device_->hostOpened();
    }
    ~VirtualHandle() override { device_->hostClosed(); }

    int write(const uint8_t* data, std::size_t length, int timeoutMs) override {
        return bus_.runMetered(
            [&] { return device_->hostWrite(bus_, data, length, timeoutMs, reason_); });
    }
    int read(uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
        return bus_.runMetered(
            [&] { return device_->hostRead(bus_, buffer, capacity, timeoutMs, reason_); });
    }
    // Keeps the words of the latest failure: a later success does not clear them, so they mean
    // something only right after a -1.
    std::string failureReason() const override { return reason_; }

  private:
    VirtualHidBus& bus_;
    std::shared_ptr<VirtualDevice> device_;
    std::string reason_;
};

void VirtualHidBus::attach(std::shared_ptr<VirtualDevice> device) {
    std::lock_guard lock(mutex_);
    // The counter only grows, so a path is not given out again after a detach. Path and clock are
    // set before the device enters the list, where others can find it.
    device->setPath("virtual:" + std::to_string(attachments_++));
    device->setClock(clock_);
    devices_.push_back(std::move(device));
}

void VirtualHidBus::removeFromEnumeration(const VirtualDevice& device) {
    std::lock_guard lock(mutex_);
    std::erase_if(devices_, [&](const auto& d) { return d.get() == &device; });
}

void VirtualHidBus::detach(VirtualDevice& device) {
    removeFromEnumeration(device);
    // Unplugging is what makes open handles fail; leaving the enumeration alone does not affect
    // them.
    device.unplug();
}

std::string VirtualHidBus::newPort() {
    std::lock_guard lock(mutex_);
    return "1-" + std::to_string(++ports_);
}

std::vector<std::shared_ptr<VirtualDevice>> VirtualHidBus::devices() const {
    std::lock_guard lock(mutex_);
    return devices_;
}

std::vector<HidDeviceInfo> VirtualHidBus::enumerate(uint16_t vendorId, uint16_t productId) {
    std::vector<HidDeviceInfo> found;
    std::lock_guard lock(mutex_);
    for (const auto& device : devices_) {
        // An id of 0 matches every device, so 0 and 0 list the whole bus.
        if ((vendorId == 0 || device->vendorId() == vendorId) &&
            (productId == 0 || device->productId() == productId)) {
            found.push_back(device->info());
        }
    }
    return found;
}

HidOpenAttempt VirtualHidBus::tryOpenPath(const std::string& path) {
    std::shared_ptr<VirtualDevice> match;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(devices_.begin(), devices_.end(),
                               [&](const auto& d) { return d->path() == path; });
        if (it == devices_.end()) {
            return {nullptr, OpenRefusal::Gone, "No such file or directory"};
        }
        match = *it;
    }
    return openDevice(std::move(match));
}

// Refusals worded as hidraw's errno would word them.
HidOpenAttempt VirtualHidBus::openDevice(std::shared_ptr<VirtualDevice> device) {
    // Asked first because isOpenable is also false for an unplugged device, which would then be
    // reported as a lack of permission.
    if (!device->isPlugged()) {
        return {nullptr, OpenRefusal::Gone, "No such device"};
    }
    if (!device->isOpenable()) {
        return {nullptr, OpenRefusal::NoPermission, "Permission denied"};
    }
    return {std::make_unique<VirtualHandle>(*this, std::move(device)), OpenRefusal::None, {}};
}

}  // namespace orvanta::sim
