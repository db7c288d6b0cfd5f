#include "sim/RunningInstrument.h"

#include <algorithm>

#include "devices/Bytes.h"
#include "sim/SimulatedInstrument.h"
#include "sim/VirtualHidBus.h"

namespace orvanta::sim {

namespace {

constexpr uint16_t code(PresetCode c) {
    return static_cast<uint16_t>(c);
}

}  // namespace

RunningInstrument::RunningInstrument(SimulatedInstrument& instrument)
    : VirtualDevice(instrument.kind().usbVendorId(), instrument.kind().usbProductId(),
                    kOutputReportLength),
      instrument_(instrument),
      layout_(PresetLayout::of(instrument.kind())) {}

void RunningInstrument::refuseDataEnd(int64_t n) {
    std::lock_guard lock(mutex_);
    refuseDataEnd_ = n;
}

void RunningInstrument::setSilent(bool silent) {
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

void RunningInstrument::stopAnsweringFromDump(int64_t k) {
    std::lock_guard lock(mutex_);
    stopAnsweringFromDump_ = k;
}

void RunningInstrument::failReadsFromDump(int64_t k) {
    std::lock_guard lock(mutex_);
    failReadsFromDump_ = k;
}

void RunningInstrument::unplugAtMessage(int64_t k) {
    std::lock_guard lock(mutex_);
    unplugAtMessage_ = k;
}

void RunningInstrument::interleaveReport(int64_t k, std::size_t after,
                                         const PresetMessage& report) {
    std::lock_guard lock(mutex_);
    interleaveAt_ = k;
    interleaveAfter_ = after;
    interleaved_ = report;
}

void RunningInstrument::keepReceived(bool keep) {
    std::lock_guard lock(mutex_);
    keepReceived_ = keep;
    if (!keep) {
        received_.clear();
    }
}

bool RunningInstrument::inPcConnection() const {
    std::lock_guard lock(mutex_);
    return inPc_;
}

std::vector<PresetMessage> RunningInstrument::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

int64_t RunningInstrument::messageCount() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

int64_t RunningInstrument::dumpRequestCount() const {
    std::lock_guard lock(mutex_);
    return dumps_;
}

void RunningInstrument::onOpened() {
    // Like a HID driver, a new host handle starts without stale input reports.
    clearInput();
}

void RunningInstrument::onClosed() {
    instrument_.hostClosed();
}

void RunningInstrument::onOutput(std::span<const uint8_t> report) {
    if (report.size() < kOutputReportLength || report[0] != 0) {
        return;
    }
    PresetMessage message;
    std::copy_n(report.begin() + 1, message.size(), message.begin());
    bool unplugNow = false;
    {
        std::lock_guard lock(mutex_);
        const int64_t number = messages_++;
        unplugNow = number == unplugAtMessage_;
        if (!unplugNow) {
            if (keepReceived_) {
                received_.push_back(message);
            }
            answered_ = 0;
            interleaveDue_ = number == interleaveAt_;
            handle(message);
            if (interleaveDue_) {
                interleaveDue_ = false;
                queueInput(interleaved_);
            }
        }
    }
    if (unplugNow) {
        instrument_.bus().detach(*this);
    }
}

void RunningInstrument::handle(const PresetMessage& message) {
    switch (getLe16(message, 0)) {
        case code(PresetCode::SetPcConnection): {
            const bool enter = getLe16(message, 2) != 0;
            if (!inPc_ || !enter) {
                pending_.reset();
                if (!enter && !pendingWavetables_.empty()) {
                    instrument_.presets().storeWavetables(std::move(pendingWavetables_));
                }
                pendingWavetables_.clear();
            }
            inPc_ = enter;
            reply(code(PresetCode::SetPcConnection), true);
            return;
        }
        case code(PresetCode::DumpRequest):
            answerDump(getLe16(message, 2), getLe16(message, 4));
            return;
        case code(PresetCode::DataHeader):
            if (inPc_) {
                pending_ = PendingRecord{getLe16(message, 4), getLe16(message, 2), {message}};
            }
            return;
        case code(PresetCode::RawData):
            if (pending_) {
                pending_->messages.push_back(message);
            }
            return;
        case code(PresetCode::DataEnd):
            reply(code(PresetCode::DataEnd), endRecord(message));
            return;
        case PresetMemory::kWavetableDataCode:
        case PresetMemory::kWavetableEndCode: {
            const bool accepted = inPc_ && layout_.wavetables;
            if (accepted) {
                pendingWavetables_.push_back(message);
            }
            if (getLe16(message, 0) == PresetMemory::kWavetableEndCode) {
                reply(PresetMemory::kWavetableEndCode, accepted);
            }
            return;
        }
        default:
            // Messages of other codes mean nothing to this firmware and are not answered.
            return;
    }
}

bool RunningInstrument::endRecord(const PresetMessage& end) {
    const int64_t number = dataEnds_++;
    std::optional<PendingRecord> record = std::move(pending_);
    pending_.reset();
    if (!inPc_ || !record || number == refuseDataEnd_ ||
        !layout_.holds(record->area, record->index)) {
        return false;
    }
    record->messages.push_back(end);
    instrument_.presets().store(record->area, record->index, std::move(record->messages));
    return true;
}

void RunningInstrument::answerDump(uint16_t area, uint16_t index) {
    const int64_t number = dumps_++;
    if (failReadsFromDump_ >= 0 && number >= failReadsFromDump_) {
        setReadsFail(true);
    }
    if (silent_ || !inPc_ || (stopAnsweringFromDump_ >= 0 && number >= stopAnsweringFromDump_)) {
        return;
    }
    if (const PresetMemory::Record* record = instrument_.presets().record(area, index)) {
        for (const PresetMessage& message : *record) {
            answer(message);
        }
    }
}

void RunningInstrument::reply(uint16_t replyCode, bool accepted) {
    if (silent_) {
        return;
    }
    PresetMessage ack{};
    putLe16(ack, 0, replyCode);
    putLe16(ack, 2, accepted ? 1 : 0);
    answer(ack);
}

void RunningInstrument::answer(const PresetMessage& report) {
    if (interleaveDue_ && answered_ == interleaveAfter_) {
        interleaveDue_ = false;
        queueInput(interleaved_);
    }
    ++answered_;
    queueInput(report);
}

std::shared_ptr<VirtualDevice> makeRunningInstrument(SimulatedInstrument& instrument) {
    if (!instrument.presets().isFormatted()) {
        instrument.presets().format(instrument.kind());
    }
    return std::make_shared<RunningInstrument>(instrument);
}

}  // namespace orvanta::sim
