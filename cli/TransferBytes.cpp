#include "cli/TransferBytes.h"

#include <algorithm>

namespace orvanta::cli {
namespace {

constexpr uint8_t kKbootDataOut = 2;
constexpr uint8_t kKbootDataIn = 4;
constexpr std::size_t kKbootHeader = 4;
constexpr std::size_t kMessageReport = 65;  // report id 0 and a 64-byte message
constexpr std::size_t kHalfKayHeader = 64;

long kbootPayload(std::span<const uint8_t> frame) {
    if (frame.size() < kKbootHeader) {
        return 0;
    }
    const long declared = frame[2] | (frame[3] << 8);
    return std::min<long>(declared, static_cast<long>(frame.size() - kKbootHeader));
}

}  // namespace

void TransferBytes::probed(uint16_t vendorId, uint16_t productId, bool found) {
    if (next_ != nullptr) {
        next_->probed(vendorId, productId, found);
    }
}

void TransferBytes::opened(uint16_t vendorId, uint16_t productId, bool ok) {
    if (next_ != nullptr) {
        next_->opened(vendorId, productId, ok);
    }
}

void TransferBytes::openedPath(const std::string& path, bool ok) {
    if (next_ != nullptr) {
        next_->openedPath(path, ok);
    }
}

void TransferBytes::closed() {
    if (next_ != nullptr) {
        next_->closed();
    }
}

void TransferBytes::wrote(std::span<const uint8_t> report, int result) {
    if (result > 0 && !report.empty()) {
        if (report[0] == kKbootDataOut) {
            sent_ += kbootPayload(report);
        } else if (report[0] == 0 && report.size() > kMessageReport) {
            // A HalfKay block; the reboot frame carries the address 0xFFFFFF and no data.
            const bool reboot =
                report.size() > 3 && report[1] == 0xFF && report[2] == 0xFF && report[3] == 0xFF;
            if (!reboot) {
                sent_ += static_cast<long>(report.size() - 1 - kHalfKayHeader);
            }
        } else if (report[0] == 0) {
            sent_ += static_cast<long>(report.size() - 1);
        }
    }
    if (next_ != nullptr) {
        next_->wrote(report, result);
    }
}

void TransferBytes::read(std::span<const uint8_t> data, int result, bool idInData, int timeoutMs) {
    if (result > 0) {
        if (idInData && !data.empty() && data[0] == kKbootDataIn) {
            const long bytes = kbootPayload(data);
            received_ += bytes;
            readBack_ += bytes;
            if (onReadBack_) {
                onReadBack_();
            }
        } else if (!idInData) {
            received_ += result;
        }
    }
    if (next_ != nullptr) {
        next_->read(data, result, idInData, timeoutMs);
    }
}

void TransferBytes::enumerated(uint16_t vendorId, uint16_t productId,
                               const std::vector<HidDeviceInfo>& devices) {
    if (next_ != nullptr) {
        next_->enumerated(vendorId, productId, devices);
    }
}

}  // namespace orvanta::cli
