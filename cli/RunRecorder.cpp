#include "cli/RunRecorder.h"

namespace orvanta::cli {

void RunRecorder::status(const std::string& text) {
    final_ = text;
    if (!text.empty()) {
        statuses_.push_back(text);
    }
}

void RunRecorder::transferStarted(TransferKind kind) {
    if (kind == TransferKind::ChangesInstrument) {
        inTransfer_ = true;
    }
}

void RunRecorder::probed(uint16_t vendorId, uint16_t productId, bool found) {
    if (trace_ != nullptr) {
        trace_->probed(vendorId, productId, found);
    }
}

void RunRecorder::opened(uint16_t vendorId, uint16_t productId, bool ok) {
    if (trace_ != nullptr) {
        trace_->opened(vendorId, productId, ok);
    }
}

void RunRecorder::openedPath(const std::string& path, bool ok) {
    if (trace_ != nullptr) {
        trace_->openedPath(path, ok);
    }
}

void RunRecorder::closed() {
    if (trace_ != nullptr) {
        trace_->closed();
    }
}

void RunRecorder::wrote(std::span<const uint8_t> report, int result) {
    if (inTransfer_ && result >= 0) {
        wroteDuringTransfer_ = true;
        ++writesDuringTransfer_;
    }
    if (trace_ != nullptr) {
        trace_->wrote(report, result);
    }
}

void RunRecorder::read(std::span<const uint8_t> data, int result, bool idInData, int timeoutMs) {
    if (trace_ != nullptr) {
        trace_->read(data, result, idInData, timeoutMs);
    }
}

void RunRecorder::enumerated(uint16_t vendorId, uint16_t productId,
                             const std::vector<HidDeviceInfo>& devices) {
    if (trace_ != nullptr) {
        trace_->enumerated(vendorId, productId, devices);
    }
}

}  // namespace orvanta::cli
