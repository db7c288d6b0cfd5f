#include "firmware/HalfKayWriter.h"

#include "devices/DeviceCatalogue.h"
#include "devices/DeviceLink.h"
#include "devices/Pause.h"
#include "firmware/FirmwareImage.h"
#include "firmware/IntelHexReader.h"

namespace orvanta {

using namespace halfkay;

HalfKayWriter::HalfKayWriter(DeviceLink& link, IntelHexReader& reader, FirmwareImage& image,
                             const DeviceCatalogue& catalogue, Pause& pause)
    : link_(link), reader_(reader), image_(image), catalogue_(catalogue), pause_(pause) {}

bool HalfKayWriter::probe(uint16_t vendorId, uint16_t productId) {
    return link_.probe(vendorId, productId);
}

int HalfKayWriter::flashFile(uint16_t vendorId, uint16_t productId, const char* path,
                             int32_t flashSize, int32_t blockSize) {
    if (!link_.open(vendorId, productId)) {
        return kFailed;
    }
    const int result = writeBlocks(path, flashSize, blockSize);
    link_.close();
    return result;
}

int HalfKayWriter::flashImage(const std::string& devicePath, int32_t flashSize, int32_t blockSize) {
    if (!link_.openPath(devicePath)) {
        return kFailed;
    }
    const int result = writeImage(flashSize, blockSize);
    link_.close();
    return result;
}

int HalfKayWriter::rebootAt(const std::string& devicePath, int32_t blockSize) {
    if (blockSize <= 0 || kHeaderLength + static_cast<std::size_t>(blockSize) > kLongestFrame ||
        !link_.openPath(devicePath)) {
        return kFailed;
    }
    const std::size_t length = kHeaderLength + static_cast<std::size_t>(blockSize);
    buildRebootFrame(frameArea().first(length));
    report_[0] = kReportId;
    const int written =
        link_.writeRaw(report_.data(), static_cast<int>(length + 1), kFirstBlockBudgetMs);
    link_.close();
    return written > 0 ? kSuccess : kFailed;
}

int HalfKayWriter::writeBlocks(const char* path, int32_t flashSize, int32_t blockSize) {
    const uint8_t* bytes = nullptr;
    if (reader_.load(path, bytes) < 0) {
        return kFailed;
    }
    return writeImage(flashSize, blockSize);
}

int HalfKayWriter::writeImage(int32_t flashSize, int32_t blockSize) {
    // A frame beyond the longest is refused before anything is sent; a block size of 0 would
    // never reach the end of the flash.
    if (blockSize <= 0 || kHeaderLength + static_cast<std::size_t>(blockSize) > kLongestFrame) {
        return kFailed;
    }
    const std::size_t length = kHeaderLength + static_cast<std::size_t>(blockSize);
    const std::span<uint8_t> frame = frameArea().first(length);
    for (int64_t a = 0; a < flashSize; a += blockSize) {
        if (interruptRequested(interrupt_)) {
            return kInterrupted;
        }
        buildBlockHeader(frame, static_cast<uint32_t>(a));
        image_.readBytes(static_cast<int32_t>(a), blockSize, frame.data() + kHeaderLength);
        if (!writeFrame(frame, a == 0 ? kFirstBlockBudgetMs : kBlockBudgetMs)) {
            return interruptRequested(interrupt_) ? kInterrupted : kFailed;
        }
        catalogue_.reportProgress(static_cast<int32_t>(a * 100 / flashSize));
    }
    reboot(length);
    return kSuccess;
}

bool HalfKayWriter::writeFrame(std::span<const uint8_t> frame, int budgetMs) {
    const int attempts = attemptsFor(budgetMs);
    if (frame.size() > kLongestFrame) {
        return false;
    }
    report_[0] = kReportId;
    const int reportLength = static_cast<int>(frame.size() + 1);
    for (int i = 0; i < attempts; ++i) {
        if (link_.writeRaw(report_.data(), reportLength, attemptTimeoutMs(attempts, i)) > 0) {
            return true;
        }
        pause_.pauseMs(kAttemptPauseMs);
    }
    return false;
}

bool HalfKayWriter::reboot(std::size_t length) {
    const std::span<uint8_t> frame = frameArea().first(length);
    buildRebootFrame(frame);
    return writeFrame(frame, kRebootBudgetMs);
}

}  // namespace orvanta
