/*
 * Answers bootloader commands sent as HID reports and works on the instrument's flash. onOutput
 * sorts reports into commands and data. An accepted write command opens a data phase, which onData
 * feeds until the announced bytes are in and finishDataPhase closes with a final answer. Apart
 * from the data reports of a read, responses go through answer, where an injected fault can alter
 * or suppress them. The session state is under stateMutex_, which answer and finishDataPhase lock
 * themselves, so callers must have released it first.
 */
#include "sim/KbootBootloader.h"

#include <algorithm>
#include <string>

#include "devices/Bytes.h"
#include "sim/SimulatedInstrument.h"
#include "sim/VirtualHidBus.h"

namespace orvanta::sim {

namespace {

// Report ids, held in byte 0: 1 and 2 come from the host, 3 and 4 go to it.
constexpr uint8_t kCommandOut = 1;
constexpr uint8_t kDataOut = 2;
constexpr uint8_t kCommandIn = 3;
constexpr uint8_t kDataIn = 4;
constexpr uint8_t kGenericResponse = 0xA0;
constexpr uint8_t kPropertyResponse = 0xA7;
constexpr uint8_t kReadMemoryResponse = 0xA3;
constexpr uint8_t kReadMemory = 0x03;
// The payload a report holds after its four header bytes; also the max packet size it reports.
constexpr std::size_t kDataChunk = 32;
constexpr uint8_t kFlashEraseAll = 0x01;
constexpr uint8_t kFlashEraseRegion = 0x02;
constexpr uint8_t kWriteMemory = 0x04;
constexpr uint8_t kGetProperty = 0x07;
constexpr uint8_t kReset = 0x0B;
// Bytes ahead of the payload: the report id in byte 0 and the payload length, little-endian, in
// bytes 2 and 3.
constexpr std::size_t kHeader = 4;

constexpr uint32_t kPropertyCurrentVersion = 0x01;
constexpr uint32_t kPropertyAvailableCommands = 0x03;
constexpr uint32_t kPropertyFlashSize = 0x04;
constexpr uint32_t kPropertySectorSize = 0x05;
constexpr uint32_t kPropertyMaxPacketSize = 0x0B;

}  // namespace

KbootBootloader::KbootBootloader(SimulatedInstrument& instrument)
    : VirtualDevice(instrument.kind().usbVendorId(), instrument.kind().usbProductId(),
                    kReportLength),
      instrument_(instrument) {}

// The fault stays until another replaces it: answer reads it without clearing it, so repeated
// answers of this sort all show it.
void KbootBootloader::injectFault(Answer which, Fault fault) {
    std::lock_guard lock(stateMutex_);
    faults_[static_cast<std::size_t>(which)] = fault;
}

// A new write command does not reset the frame count, so k runs on across successive writes.
void KbootBootloader::unplugAtDataFrame(int64_t k) {
    std::lock_guard lock(stateMutex_);
    unplugAtDataFrame_ = k;
}

void KbootBootloader::unplugAtCommand(uint8_t tag) {
    std::lock_guard lock(stateMutex_);
    unplugAtCommand_ = tag;
}

// Each read starts its own countdown from k, as readMemory works on a copy.
void KbootBootloader::unplugAfterReadReports(int64_t k) {
    std::lock_guard lock(stateMutex_);
    unplugAfterReadReports_ = k;
}

int KbootBootloader::eraseCount() const {
    std::lock_guard lock(stateMutex_);
    return eraseCount_;
}

uint32_t KbootBootloader::lastEraseByteCount() const {
    std::lock_guard lock(stateMutex_);
    return lastEraseByteCount_;
}

uint32_t KbootBootloader::lastWriteByteCount() const {
    std::lock_guard lock(stateMutex_);
    return lastWriteByteCount_;
}

int64_t KbootBootloader::dataFrameCount() const {
    std::lock_guard lock(stateMutex_);
    return dataFrames_;
}

std::vector<KbootBootloader::Command> KbootBootloader::commands() const {
    std::lock_guard lock(stateMutex_);
    return commands_;
}

void KbootBootloader::onOpened() {
    // A new host session starts with an empty input queue and no transfer under way.
    clearInput();
    std::lock_guard lock(stateMutex_);
    inDataPhase_ = false;
}

void KbootBootloader::onClosed() {
    instrument_.hostClosed();
}

void KbootBootloader::onOutput(std::span<const uint8_t> report) {
    if (report[0] != kCommandOut && report[0] != kDataOut) {
        return;
    }
    const uint16_t claimed = getLe16(report, 2);
    // onData relies on this bound: a length of 32 passes and 33 is dropped, so its loop never
    // reads more than 32 bytes past the header.
    if (claimed > kDataChunk) {
        // A real bootloader drops it without a word; the owner of the simulation is told why
        // nothing answers.
        instrument_.log().note(
            instrument_.serial() + " KBOOT: a " + (report[0] == kCommandOut ? "command" : "data") +
            " report claims " + std::to_string(claimed) + " payload bytes, more than the " +
            std::to_string(kDataChunk) + " a report holds: dropped, not executed");
        return;
    }
    if (report[0] == kCommandOut) {
        onCommand(report);
    } else if (report[0] == kDataOut) {
        onData(report);
    }
}

void KbootBootloader::onCommand(std::span<const uint8_t> report) {
    const uint8_t tag = report[kHeader];
    // The two little-endian words at bytes 8 and 12: start address and byte count for erase, write
    // and read; for a property request the first is the property's number.
    const uint32_t first = getLe32(report, kHeader + 4);
    const uint32_t second = getLe32(report, kHeader + 8);
    {
        std::lock_guard lock(stateMutex_);
        // Recorded before the unplug test, so the command that pulls the cable is listed although
        // it gets no answer.
        commands_.push_back(
            {tag, report[kHeader + 1], report[kHeader + 3], getLe16(report, 2), first, second});
        // A command ends any data phase the host gave up on.
        inDataPhase_ = false;
        if (unplugAtCommand_ == tag) {
            instrument_.bus().detach(*this);
            return;
        }
    }
    switch (tag) {
        case kGetProperty:
            answerProperty(first);
            return;
        case kFlashEraseRegion:
            // The erase runs before answer looks up the fault, so an injected ErrorStatus changes
            // what the host hears, not what happened to the flash.
            answer(Answer::FlashEraseRegion, kGenericResponse, erase(first, second), tag);
            return;
        case kFlashEraseAll:
            answer(Answer::FlashEraseAll, kGenericResponse, erase(0, instrument_.kind().flashSize),
                   tag);
            return;
        case kWriteMemory: {
            const uint32_t status =
                inRange(first, second) ? kStatusSuccess : kStatusMemoryRangeInvalid;
            {
                // The data phase is set up before the answer is queued, so a host that sends data
                // as soon as it reads the answer finds the phase open.
                std::lock_guard lock(stateMutex_);
                lastWriteByteCount_ = second;
                inDataPhase_ = status == kStatusSuccess;
                writeAddress_ = first;
                writeRemaining_ = second;
            }
            answer(Answer::WriteMemory, kGenericResponse, status, tag);
            // A write of no bytes has no data frame to end it, so the final answer follows the
            // first at once.
            if (status == kStatusSuccess && second == 0) {
                finishDataPhase(kStatusSuccess);
            }
            return;
        }
        case kReadMemory:
            readMemory(first, second);
            return;
        case kReset: {
            answer(Answer::Reset, kGenericResponse, kStatusSuccess, tag);
            std::lock_guard lock(stateMutex_);
            // A reset answered with ErrorStatus does not happen; with the other faults, Silent
            // included, the restart is still requested.
            if (faults_[static_cast<std::size_t>(Answer::Reset)] != Fault::ErrorStatus) {
                instrument_.restartWhenClosed(InstrumentMode::Running);
            }
            return;
        }
        default:
            // Uses the GetProperty slot, so a fault injected there also alters the answer to an
            // unknown command.
            answer(Answer::GetProperty, kGenericResponse, kStatusUnknownCommand, tag);
            return;
    }
}

void KbootBootloader::onData(std::span<const uint8_t> report) {
    const uint16_t length = getLe16(report, 2);
    bool finished = false;
    uint32_t status = kStatusSuccess;
    {
        std::lock_guard lock(stateMutex_);
        // Frames outside a data phase, such as those after a refused write, are neither answered
        // nor counted.
        if (!inDataPhase_) {
            return;
        }
        // Compares the count before this frame: 0 unplugs at the first frame, which is counted but
        // not written.
        if (dataFrames_++ == unplugAtDataFrame_) {
            instrument_.bus().detach(*this);
            return;
        }
        // An empty frame ends the phase early; if bytes are still owed, the final answer reports
        // an abort.
        if (length == 0) {
            finished = true;
            status = writeRemaining_ == 0 ? kStatusSuccess : kStatusAbortDataPhase;
        } else {
            std::vector<uint8_t>& flash = instrument_.flash();
            // Bytes beyond the announced count are ignored: with 10 remaining, a 32-byte frame
            // writes 10 and finishes. This keeps the writes inside the range that inRange
            // accepted.
            const uint32_t take = std::min<uint32_t>(length, writeRemaining_);
            for (uint32_t i = 0; i < take; ++i) {
                // Programming only clears bits: unerased flash keeps its zeros.
                flash[writeAddress_ + i] &= report[kHeader + i];
            }
            writeAddress_ += take;
            writeRemaining_ -= take;
            finished = writeRemaining_ == 0;
        }
    }
    if (finished) {
        finishDataPhase(status);
    }
}

void KbootBootloader::finishDataPhase(uint32_t status) {
    {
        std::lock_guard lock(stateMutex_);
        inDataPhase_ = false;
    }
    // The value names the command being finished, as in the first answer to it.
    answer(Answer::WriteMemoryFinal, kGenericResponse, status, kWriteMemory);
}

void KbootBootloader::answerProperty(uint32_t property) {
    const DeviceKind& kind = instrument_.kind();
    switch (property) {
        case kPropertyCurrentVersion:
            answer(Answer::GetProperty, kPropertyResponse, kStatusSuccess, kVersion);
            return;
        case kPropertyAvailableCommands:
            answer(Answer::GetProperty, kPropertyResponse, kStatusSuccess, 0);
            return;
        case kPropertyFlashSize:
            answer(Answer::GetProperty, kPropertyResponse, kStatusSuccess, kind.flashSize);
            return;
        case kPropertySectorSize:
            answer(Answer::GetProperty, kPropertyResponse, kStatusSuccess, kind.sectorSize);
            return;
        case kPropertyMaxPacketSize:
            answer(Answer::GetProperty, kPropertyResponse, kStatusSuccess,
                   static_cast<uint32_t>(kDataChunk));
            return;
        default:
            answer(Answer::GetProperty, kPropertyResponse, kStatusUnknownProperty, 0);
            return;
    }
}

// A successful read is a response with the byte count, then data reports, then a generic final
// answer. For 70 bytes the data reports carry 32, 32 and 6. A refused read is answered before the
// range is checked, so even a bad range gets the security status.
void KbootBootloader::readMemory(uint32_t start, uint32_t count) {
    const ReadBackFault fault = instrument_.readBackFault();
    if (fault.kind == ReadBackFault::Refused) {
        answer(Answer::ReadMemory, kReadMemoryResponse, kStatusSecurityViolation, 0);
        return;
    }
    if (!inRange(start, count)) {
        answer(Answer::ReadMemory, kReadMemoryResponse, kStatusMemoryRangeInvalid, 0);
        return;
    }
    answer(Answer::ReadMemory, kReadMemoryResponse, kStatusSuccess, count);
    std::vector<uint8_t> bytes;
    {
        // The bytes are copied out under the lock, so the reports can be queued without holding
        // it.
        std::lock_guard lock(stateMutex_);
        const std::vector<uint8_t>& flash = instrument_.flash();
        bytes.assign(flash.begin() + start, flash.begin() + start + count);
    }
    // Flips the lowest bit in the copy, so the flash itself stays intact. Testing address >= start
    // first keeps the unsigned subtraction from wrapping: start 0x100 and address 0x105 change
    // byte 5.
    if (fault.kind == ReadBackFault::WrongData && fault.address >= start &&
        fault.address - start < count) {
        bytes[fault.address - start] ^= 0x01;
    }
    int64_t reportsLeft = -1;
    {
        std::lock_guard lock(stateMutex_);
        reportsLeft = unplugAfterReadReports_;
    }
    std::array<uint8_t, kReportLength> frame{};
    for (std::size_t offset = 0; offset < bytes.size(); offset += kDataChunk) {
        // With 2 left, two reports go out and the third pass leaves without a final answer. A
        // negative count moves away from 0 and never unplugs.
        if (reportsLeft-- == 0) {
            // Gone from the bus; what was sent before still reaches the host.
            instrument_.bus().removeFromEnumeration(*this);
            return;
        }
        const std::size_t chunk = std::min(kDataChunk, bytes.size() - offset);
        // Clears the previous chunk, so a short last report is padded with zeros instead of old
        // data.
        frame.fill(0);
        frame[0] = kDataIn;
        putLe16(frame, 2, static_cast<uint16_t>(chunk));
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), chunk,
                    frame.begin() + kHeader);
        queueInput(frame);
    }
    answer(Answer::ReadMemoryFinal, kGenericResponse, kStatusSuccess, kReadMemory);
}

bool KbootBootloader::inRange(uint32_t start, uint32_t count) const {
    // Added in 64 bits, as 0xFFFFFF00 + 0x200 would wrap to 0x100 in 32 and pass. An end equal to
    // the flash size is still in range.
    const uint64_t end = static_cast<uint64_t>(start) + count;
    return end <= instrument_.kind().flashSize;
}

uint32_t KbootBootloader::erase(uint32_t start, uint32_t count) {
    std::lock_guard lock(stateMutex_);
    // Counted before the checks, so refused erases show in the counters too.
    ++eraseCount_;
    lastEraseByteCount_ = count;
    const uint32_t sector = instrument_.kind().sectorSize;
    // The zero test must come first, or the remainders would divide by zero. With sectors of
    // 0x1000, a start of 0x1800 is refused; a count of 0 passes and erases nothing.
    if (sector == 0 || start % sector != 0 || count % sector != 0) {
        return kStatusFlashAlignmentError;
    }
    if (!inRange(start, count)) {
        return kStatusMemoryRangeInvalid;
    }
    std::vector<uint8_t>& flash = instrument_.flash();
    std::fill_n(flash.begin() + start, count, uint8_t{0xFF});
    return kStatusSuccess;
}

// Builds one response and queues it, bent by the fault set for this answer. The fault is copied
// under the lock, which is released before anything is queued.
void KbootBootloader::answer(Answer which, uint8_t responseTag, uint32_t status, uint32_t value) {
    Fault fault;
    {
        std::lock_guard lock(stateMutex_);
        fault = faults_[static_cast<std::size_t>(which)];
    }
    if (fault == Fault::Silent) {
        return;
    }
    std::array<uint8_t, kReportLength> frame{};
    frame[0] = fault == Fault::ReportId4 ? kDataIn : kCommandIn;
    // Twelve payload bytes: four that begin with the tag, then the status at byte 8 and the value
    // at byte 12.
    putLe16(frame, 2, 12);
    frame[kHeader] = fault == Fault::NotGeneric ? kPropertyResponse : responseTag;
    frame[kHeader + 3] = 2;
    putLe32(frame, kHeader + 4, fault == Fault::ErrorStatus ? kStatusFlashAlignmentError : status);
    uint32_t field = value;
    // Only a generic response carries a command's tag as its value. The substitute must differ
    // from the true one, so a write is answered as an erase and anything else as a write.
    if (responseTag == kGenericResponse && fault == Fault::OtherCommandTag) {
        field = value == kWriteMemory ? kFlashEraseRegion : kWriteMemory;
    }
    putLe32(frame, kHeader + 8, field);

    // Reports with a zero length field, queued ahead of the real answer, which still follows them.
    const int empties = fault == Fault::EmptyReports49   ? 49
                        : fault == Fault::EmptyReports50 ? 50
                                                         : 0;
    std::array<uint8_t, kReportLength> empty{};
    empty[0] = kCommandIn;
    for (int i = 0; i < empties; ++i) {
        queueInput(empty);
    }
    // Three bytes cut the report inside its length field, before the tag.
    const std::size_t length = fault == Fault::ShortReport ? 3 : frame.size();
    queueInput(std::span<const uint8_t>(frame).first(length));
}

std::shared_ptr<VirtualDevice> makeKbootBootloader(SimulatedInstrument& instrument) {
    return std::make_shared<KbootBootloader>(instrument);
}

}  // namespace orvanta::sim
