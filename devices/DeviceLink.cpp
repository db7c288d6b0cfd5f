#include "devices/DeviceLink.h"

#include <array>
#include <cstring>

namespace orvanta {

bool DeviceLink::probe(uint16_t vendorId, uint16_t productId) {
    return backend_.open(vendorId, productId) != nullptr;
}

bool DeviceLink::open(uint16_t vendorId, uint16_t productId) {
    current_ = backend_.open(vendorId, productId);
    return current_ != nullptr;
}

bool DeviceLink::openPath(const std::string& path) {
    current_ = backend_.openPath(path);
    return current_ != nullptr;
}

std::vector<HidDeviceInfo> DeviceLink::enumerate(uint16_t vendorId, uint16_t productId) {
    return backend_.enumerate(vendorId, productId);
}

int DeviceLink::count(uint16_t vendorId, uint16_t productId) {
    return static_cast<int>(backend_.count(vendorId, productId));
}

void DeviceLink::close() {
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
    return readRaw(buffer, capacity, kMessageTimeoutMs);
}

int DeviceLink::writeRaw(const uint8_t* bytes, int length, int timeoutMs) {
    if (!current_ || length <= 0) {
        return -1;
    }
    return current_->write(bytes, static_cast<std::size_t>(length), timeoutMs);
}

int DeviceLink::readRaw(uint8_t* buffer, int capacity, int timeoutMs) {
    if (!current_ || capacity <= 0) {
        return -1;
    }
    return current_->read(buffer, static_cast<std::size_t>(capacity), timeoutMs);
}

}  // namespace orvanta
