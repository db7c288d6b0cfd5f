#include "firmware/KbootClient.h"

#include <algorithm>

#include "devices/DeviceCatalogue.h"
#include "devices/DeviceLink.h"
#include "firmware/FirmwareImage.h"
#include "firmware/IntelHexReader.h"
#include "firmware/KbootVersionQuery.h"

namespace orvanta {

using namespace kboot;

KbootClient::KbootClient(DeviceLink& link, IntelHexReader& reader, FirmwareImage& image,
                         const DeviceCatalogue& catalogue)
    : link_(link), reader_(reader), image_(image), catalogue_(catalogue) {}

bool KbootClient::queryInfo(uint16_t vendorId, uint16_t productId) {
    return link_.open(vendorId, productId) && queryOpened();
}

bool KbootClient::queryInfoAt(const std::string& devicePath) {
    return link_.openPath(devicePath) && queryOpened();
}

bool KbootClient::queryOpened() {
    static constexpr uint32_t kProperties[] = {kCurrentVersion, kFlashSizeInBytes,
                                               kFlashStartAddress, kFlashSectorSize};
    bool allAnswered = true;
    for (uint32_t property : kProperties) {
        // An answer to another program's command on the same bootloader is none to this query.
        const Answer answer = sendCommand(kGetProperty, 0, property, 0);
        if (checkPropertyResponse(answer.has_value(), frame_) != kAnswerOk) {
            allAnswered = false;
            break;
        }
        if (property == kCurrentVersion) {
            version_ = propertyValue(frame_, static_cast<int>(kHeaderLength + answer->size()));
        }
    }
    link_.close();
    return allAnswered;
}

int KbootClient::flashFile(uint16_t vendorId, uint16_t productId, const char* path,
                           KbootSteps steps) {
    if (!link_.open(vendorId, productId)) {
        return kNoDevice;
    }
    return flashOpened(path, steps);
}

int KbootClient::flashImage(uint16_t vendorId, uint16_t productId, KbootSteps steps) {
    if (!link_.open(vendorId, productId)) {
        return kNoDevice;
    }
    return flashOpened(nullptr, steps);
}

int KbootClient::flashImageAt(const std::string& devicePath, KbootSteps steps) {
    if (!link_.openPath(devicePath)) {
        return kNoDevice;
    }
    return flashOpened(nullptr, steps);
}

int KbootClient::flashOpened(const char* path, KbootSteps steps) {
    const uint8_t* bytes = nullptr;
    int code = path != nullptr && reader_.load(path, bytes) < 0 ? kUnreadableFile : writeImage();
    if (code == kSuccess && steps.verify) {
        code = verifyImage();
    }
    if (code == kSuccess && steps.reset) {
        code = reset();
    }
    link_.close();
    return code;
}

int KbootClient::writeFrame(std::span<const uint8_t> payload, FrameKind kind) {
    buildFrame(frame_, kind == FrameKind::Command ? kCommandOut : kDataOut, payload);
    return link_.writeRaw(frame_.data(), static_cast<int>(frame_.size()), kFrameWriteTimeoutMs);
}

KbootClient::Answer KbootClient::readFrame(int timeoutMs) {
    for (int reports = 1;; ++reports) {
        const int received =
            link_.readRaw(frame_.data(), static_cast<int>(frame_.size()), timeoutMs);
        switch (classifyReport(frame_, received)) {
            case ReportKind::NoAnswer:
                return std::nullopt;
            case ReportKind::Answer:
                return std::span<const uint8_t>(frame_).subspan(kHeaderLength,
                                                                declaredLength(frame_));
            case ReportKind::Empty:
                if (reports == kMaxReportsPerAnswer) {
                    return std::span<const uint8_t>(frame_).subspan(kHeaderLength, 0);
                }
                break;
        }
    }
}

KbootClient::Answer KbootClient::sendCommand(uint8_t tag, uint8_t flags, uint32_t first,
                                             uint32_t second) {
    buildCommandPacket(packet_, tag, flags, first, second);
    // A failed write shows up as a missing answer.
    writeFrame(packet_, FrameKind::Command);
    return readFrame(kAnswerTimeoutMs);
}

int KbootClient::checkGenericResponse(const Answer& answer, uint8_t expectedTag) const {
    return kboot::checkGenericResponse(answer.has_value(), frame_, expectedTag);
}

int KbootClient::eraseRegion(uint32_t startAddress, uint32_t byteCount) {
    const Answer answer = sendCommand(kFlashEraseRegion, 0, startAddress, byteCount);
    const int check = checkGenericResponse(answer, kFlashEraseRegion);
    return check == kAnswerOk ? kSuccess : kEraseFailedBase + check;
}

uint32_t KbootClient::writeLength(const FirmwareImage& image) {
    return std::min(image.extent(), FirmwareImage::Capacity);
}

int KbootClient::writeImage() {
    const uint8_t* bytes = image_.bytes.data();
    const uint32_t length = writeLength(image_);
    writtenLength_ = length;

    if (interruptRequested(interrupt_)) {
        return kInterrupted;
    }
    const int erase = eraseRegion(kStartAddress, eraseByteCount(length));
    if (erase != kSuccess) {
        return erase;
    }
    if (interruptRequested(interrupt_)) {
        return kInterrupted;
    }
    const int command = checkGenericResponse(
        sendCommand(kWriteMemory, kFlagHasDataPhase, kStartAddress, length), kWriteMemory);
    if (command != kAnswerOk) {
        return kWriteCommandFailedBase + command;
    }

    bool interrupted = false;
    for (uint32_t offset = 0; offset < length;) {
        if (interruptRequested(interrupt_)) {
            // Ends the data phase early, so that the bootloader takes commands again.
            writeFrame({}, FrameKind::Data);
            interrupted = true;
            break;
        }
        const uint32_t chunk = std::min(kDataChunkBytes, length - offset);
        const int written = writeFrame({bytes + offset, chunk}, FrameKind::Data);
        offset += chunk;
        catalogue_.reportProgress(
            static_cast<int32_t>(static_cast<uint64_t>(offset) * 100 / length));
        if (written < 0) {
            // Tells the bootloader that no more data comes; its final answer decides.
            writeFrame({}, FrameKind::Data);
            break;
        }
    }

    const int last = checkGenericResponse(readFrame(kFinalAnswerTimeoutMs), kWriteMemory);
    if (interrupted) {
        return kInterrupted;
    }
    return last == kAnswerOk ? kSuccess : kWriteFinalFailedBase + last;
}

int KbootClient::verifyImage() {
    const uint32_t length = writtenLength_;
    verifyFailureAddress_ = kStartAddress;
    if (interruptRequested(interrupt_)) {
        return kInterrupted;
    }
    const Answer answer = sendCommand(kReadMemory, 0, kStartAddress, length);
    const int command = checkReadMemoryResponse(answer.has_value(), frame_, length);
    if (command != kAnswerOk) {
        return kVerifyCommandFailedBase + command;
    }
    // The data come back in reports with id 4, unasked, then a generic response closes them.
    catalogue_.reportReadBackStarted();
    uint32_t offset = 0;
    while (offset < length) {
        const int received =
            link_.readRaw(frame_.data(), static_cast<int>(frame_.size()), kAnswerTimeoutMs);
        const std::span<const uint8_t> data = dataInPayload(frame_, received);
        if (data.empty()) {
            verifyFailureAddress_ = offset;
            return kVerifyIncomplete;
        }
        const uint32_t take =
            std::min<uint32_t>(static_cast<uint32_t>(data.size()), length - offset);
        const uint8_t* expected = image_.bytes.data() + kStartAddress + offset;
        const auto differs = std::mismatch(data.begin(), data.begin() + take, expected);
        if (differs.first != data.begin() + take) {
            verifyFailureAddress_ =
                kStartAddress + offset + static_cast<uint32_t>(differs.first - data.begin());
            return kVerifyMismatch;
        }
        offset += take;
        catalogue_.reportReadBack(
            static_cast<int32_t>(static_cast<uint64_t>(offset) * 100 / length));
    }
    if (checkGenericResponse(readFrame(kAnswerTimeoutMs), kReadMemory) != kAnswerOk) {
        return kVerifyIncomplete;
    }
    return kSuccess;
}

int KbootClient::reset() {
    const int check = checkGenericResponse(sendCommand(kReset, 0, 0, 0), kReset);
    return check == kAnswerOk ? kSuccess : kResetFailedBase + check;
}

}  // namespace orvanta
