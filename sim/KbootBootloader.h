#pragma once
// A KBOOT bootloader over HID at a kind's own ids: GetProperty, FlashEraseRegion,
// FlashEraseAll, WriteMemory with its data phase, ReadMemory with its data reports (the
// instrument's ReadBackFault applies), and Reset into the running instrument, on the
// instrument's flash. A report that claims more payload than it holds is dropped, and noted in
// the instrument's log.
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sim/VirtualDevice.h"

namespace orvanta::sim {

class SimulatedInstrument;

class KbootBootloader final : public VirtualDevice {
  public:
    static constexpr std::size_t kReportLength = 36;
    static constexpr uint32_t kVersion = 0x4B020800;  // 'K' 2.8.0

    // Status codes of the answers.
    static constexpr uint32_t kStatusSuccess = 0;
    static constexpr uint32_t kStatusFlashAlignmentError = 101;
    static constexpr uint32_t kStatusUnknownCommand = 10000;
    static constexpr uint32_t kStatusAbortDataPhase = 10002;
    static constexpr uint32_t kStatusMemoryRangeInvalid = 10200;
    static constexpr uint32_t kStatusUnknownProperty = 10300;
    static constexpr uint32_t kStatusSecurityViolation = 10001;

    // The answer a fault applies to; WriteMemoryFinal is the answer after the data phase,
    // ReadMemoryFinal the one after the data reports.
    enum class Answer {
        GetProperty,
        FlashEraseRegion,
        WriteMemory,
        WriteMemoryFinal,
        Reset,
        ReadMemory,
        ReadMemoryFinal,
        FlashEraseAll,
    };
    enum class Fault {
        None,
        Silent,           // no answer at all
        NotGeneric,       // response tag 0xA7 instead of 0xA0
        OtherCommandTag,  // answers as if to another command
        ErrorStatus,      // refuses (kStatusFlashAlignmentError); a refused Reset does not reset
        ShortReport,      // only 3 bytes of the report arrive
        ReportId4,        // the answer comes behind report id 4
        EmptyReports49,   // 49 reports of length 0, then the answer
        EmptyReports50,   // 50 reports of length 0, then the answer
    };

    explicit KbootBootloader(SimulatedInstrument& instrument);

    // Any thread. One fault per answer kind, until changed.
    void injectFault(Answer answer, Fault fault);
    // The cable is pulled when data frame k (from 0) arrives: it and everything later is lost.
    void unplugAtDataFrame(int64_t k);

    // The cable is pulled when a command with this tag arrives: it gets no answer.
    void unplugAtCommand(uint8_t tag);
    // The cable is pulled during a ReadMemory once k data reports are sent: no more come.
    void unplugAfterReadReports(int64_t k);

    // FlashEraseRegion and FlashEraseAll commands, the latter counting the whole flash.
    int eraseCount() const;
    // The byte counts of the last erase and WriteMemory commands.
    uint32_t lastEraseByteCount() const;
    uint32_t lastWriteByteCount() const;
    int64_t dataFrameCount() const;
    struct Command {
        uint8_t tag;
        uint8_t flags;
        uint8_t parameterCount;
        uint16_t payloadLength;
        uint32_t first;
        uint32_t second;
    };
    // Every command received, in order.
    std::vector<Command> commands() const;

  protected:
    void onOutput(std::span<const uint8_t> report) override;
    void onOpened() override;
    void onClosed() override;

  private:
    void onCommand(std::span<const uint8_t> report);
    void onData(std::span<const uint8_t> report);
    void answerProperty(uint32_t property);
    void readMemory(uint32_t start, uint32_t count);
    uint32_t erase(uint32_t start, uint32_t count);
    void finishDataPhase(uint32_t status);
    // Sends a 12-byte answer: tag, 0, 0, 2, status, value; applying the answer's fault.
    void answer(Answer which, uint8_t responseTag, uint32_t status, uint32_t value);
    bool inRange(uint32_t start, uint32_t count) const;

    SimulatedInstrument& instrument_;
    mutable std::mutex stateMutex_;
    std::array<Fault, 8> faults_{};
    int64_t unplugAtDataFrame_ = -1;
    int unplugAtCommand_ = -1;
    int64_t unplugAfterReadReports_ = -1;
    bool inDataPhase_ = false;
    uint32_t writeAddress_ = 0;
    uint32_t writeRemaining_ = 0;
    int eraseCount_ = 0;
    uint32_t lastEraseByteCount_ = 0;
    uint32_t lastWriteByteCount_ = 0;
    int64_t dataFrames_ = 0;
    std::vector<Command> commands_;
};

}  // namespace orvanta::sim
