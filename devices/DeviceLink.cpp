#include "devices/DeviceLink.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace orvanta {

bool DeviceLink::choosesAt(uint16_t vendorId, uint16_t productId) const {
    return choice_ && choice_->vendorId == vendorId && choice_->productId == productId;
}

std::vector<HidDeviceInfo> DeviceLink::chosenAmong(std::vector<HidDeviceInfo> found,
                                                   uint16_t vendorId, uint16_t productId) const {
    if (!choosesAt(vendorId, productId)) {
        return found;
    }
    for (HidDeviceInfo& device : found) {
        const bool chosen = choice_->serialNumber.empty()
                                ? device.path == choice_->path
                                : device.serialNumber == choice_->serialNumber;
        if (chosen) {
            return {std::move(device)};
        }
    }
    return {};
}

std::unique_ptr<HidHandle> DeviceLink::openFirst(const std::vector<HidDeviceInfo>& found) {
    return found.empty() ? nullptr : backend_.openPath(found.front().path);
}

// The lookup of a chosen device is shown to the observer; the plain first device's is not.
std::unique_ptr<HidHandle> DeviceLink::openDevice(uint16_t vendorId, uint16_t productId) {
    return openFirst(choosesAt(vendorId, productId) ? candidates(vendorId, productId)
                                                    : backend_.enumerate(vendorId, productId));
}

std::vector<HidDeviceInfo> DeviceLink::candidates(uint16_t vendorId, uint16_t productId) {
    return chosenAmong(enumerate(vendorId, productId), vendorId, productId);
}

bool DeviceLink::tellProbed(uint16_t vendorId, uint16_t productId, bool found) {
    if (observer_ != nullptr) {
        observer_->probed(vendorId, productId, found);
    }
    return found;
}

bool DeviceLink::probe(uint16_t vendorId, uint16_t productId) {
    return tellProbed(vendorId, productId, openDevice(vendorId, productId) != nullptr);
}

std::vector<HidDeviceInfo> DeviceLink::enumerateAll() {
    return backend_.enumerate(0, 0);
}

bool DeviceLink::probeAmong(const std::vector<HidDeviceInfo>& attached, uint16_t vendorId,
                            uint16_t productId) {
    std::vector<HidDeviceInfo> found;
    std::copy_if(attached.begin(), attached.end(), std::back_inserter(found),
                 [&](const HidDeviceInfo& device) {
                     return device.vendorId == vendorId && device.productId == productId;
                 });
    if (choosesAt(vendorId, productId)) {
        // Shown as probe shows its lookup of the chosen device.
        found =
            chosenAmong(tellEnumerated(vendorId, productId, std::move(found)), vendorId, productId);
    }
    return tellProbed(vendorId, productId, openFirst(found) != nullptr);
}

bool DeviceLink::open(uint16_t vendorId, uint16_t productId) {
    current_ = openDevice(vendorId, productId);
    if (observer_ != nullptr) {
        observer_->opened(vendorId, productId, current_ != nullptr);
    }
    return current_ != nullptr;
}

bool DeviceLink::openPath(const std::string& path) {
    current_ = backend_.openPath(path);
    if (observer_ != nullptr) {
        observer_->openedPath(path, current_ != nullptr);
    }
    return current_ != nullptr;
}

std::vector<HidDeviceInfo> DeviceLink::enumerate(uint16_t vendorId, uint16_t productId) {
    return tellEnumerated(vendorId, productId, backend_.enumerate(vendorId, productId));
}

std::vector<HidDeviceInfo> DeviceLink::tellEnumerated(uint16_t vendorId, uint16_t productId,
                                                      std::vector<HidDeviceInfo> devices) {
    if (observer_ != nullptr) {
        observer_->enumerated(vendorId, productId, devices);
    }
    return devices;
}

int DeviceLink::count(uint16_t vendorId, uint16_t productId) {
    return static_cast<int>(enumerate(vendorId, productId).size());
}

std::optional<HidDeviceInfo> DeviceLink::identify(uint16_t vendorId, uint16_t productId) {
    std::vector<HidDeviceInfo> found =
        chosenAmong(backend_.enumerate(vendorId, productId), vendorId, productId);
    if (found.empty()) {
        return std::nullopt;
    }
    return std::move(found.front());
}

void DeviceLink::close() {
    if (observer_ != nullptr && current_) {
        observer_->closed();
    }
    current_.reset();
}

bool DeviceLink::writeReport(const uint8_t* data, int length) {
    if (length > kMessageLength || length < 0) {
        return false;
    }
    std::array<uint8_t, kMessageLength + 1> report{};
    report[0] = kMessageReportId;
    if (length > 0) {
        std::memcpy(report.data() + 1, data, static_cast<std::size_t>(length));
    }
    return writeRaw(report.data(), length + 1, kMessageTimeoutMs) >= 0;
}

int DeviceLink::readReport(uint8_t* buffer, int capacity) {
    const int result = readDevice(buffer, capacity, kMessageTimeoutMs);
    if (observer_ != nullptr) {
        observer_->read({buffer, result > 0 ? static_cast<std::size_t>(result) : 0}, result, false,
                        kMessageTimeoutMs);
    }
    return result;
}

int DeviceLink::writeRaw(const uint8_t* bytes, int length, int timeoutMs) {
    if (!current_ || length <= 0) {
        return -1;
    }
    const int result = current_->write(bytes, static_cast<std::size_t>(length), timeoutMs);
    if (result < 0) {
        tellFailure();
    }
    if (observer_ != nullptr) {
        observer_->wrote({bytes, static_cast<std::size_t>(length)}, result);
    }
    return result;
}

int DeviceLink::readRaw(uint8_t* buffer, int capacity, int timeoutMs) {
    const int result = readDevice(buffer, capacity, timeoutMs);
    if (observer_ != nullptr) {
        observer_->read({buffer, result > 0 ? static_cast<std::size_t>(result) : 0}, result, true,
                        timeoutMs);
    }
    return result;
}

int DeviceLink::readDevice(uint8_t* buffer, int capacity, int timeoutMs) {
    if (!current_ || capacity <= 0) {
        return -1;
    }
    const int result = current_->read(buffer, static_cast<std::size_t>(capacity), timeoutMs);
    if (result < 0) {
        tellFailure();
    }
    return result;
}

void DeviceLink::tellFailure() {
    if (observer_ != nullptr) {
        observer_->failedBecause(current_->failureReason());
    }
}

}  // namespace orvanta
