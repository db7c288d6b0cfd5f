// The KBOOT commands a technician runs on their own: erase, read back, reset.
#include <algorithm>

#include "devices/DeviceCatalogue.h"
#include "devices/DeviceLink.h"
#include "firmware/KbootClient.h"

namespace orvanta {

using namespace kboot;

int KbootClient::eraseFlashAt(const std::string& devicePath, uint32_t byteCount) {
    if (!link_.openPath(devicePath)) {
        return kNoDevice;
    }
    const int code = eraseRegion(kStartAddress, eraseByteCount(byteCount));
    link_.close();
    return code;
}

int KbootClient::readFlashAt(const std::string& devicePath, uint32_t start,
                             std::span<uint8_t> into) {
    if (!link_.openPath(devicePath)) {
        return kNoDevice;
    }
    const int code = readData(start, into);
    link_.close();
    return code;
}

int KbootClient::resetDeviceAt(const std::string& devicePath) {
    if (!link_.openPath(devicePath)) {
        return kNoDevice;
    }
    const int code = reset();
    link_.close();
    return code;
}

int KbootClient::readData(uint32_t start, std::span<uint8_t> into) {
    const uint32_t length = static_cast<uint32_t>(into.size());
    verifyFailureAddress_ = start;
    const Answer answer = sendCommand(kReadMemory, 0, start, length);
    const int command = checkReadMemoryResponse(answer.has_value(), frame_, length);
    if (command != kAnswerOk) {
        return kVerifyCommandFailedBase + command;
    }
    catalogue_.reportProgress(0);
    uint32_t offset = 0;
    while (offset < length) {
        if (interruptRequested(interrupt_)) {
            return kInterrupted;
        }
        const int received =
            link_.readRaw(frame_.data(), static_cast<int>(frame_.size()), kAnswerTimeoutMs);
        const std::span<const uint8_t> data = dataInPayload(frame_, received);
        if (data.empty()) {
            verifyFailureAddress_ = start + offset;
            return kVerifyIncomplete;
        }
        const uint32_t take =
            std::min<uint32_t>(static_cast<uint32_t>(data.size()), length - offset);
        std::copy_n(data.begin(), take, into.begin() + offset);
        offset += take;
        catalogue_.reportProgress(
            static_cast<int32_t>(static_cast<uint64_t>(offset) * 100 / length));
    }
    if (checkGenericResponse(readFrame(kAnswerTimeoutMs), kReadMemory) != kAnswerOk) {
        verifyFailureAddress_ = start + length;
        return kVerifyIncomplete;
    }
    return kSuccess;
}

}  // namespace orvanta
