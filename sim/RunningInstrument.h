#pragma once
// A simulated instrument running its firmware: at the kind's ids, 65-byte output reports
// (report id 0 and a 64-byte message), 64-byte input reports without report id. It enters
// and leaves the PC connection, answers dump requests from its PresetMemory and stores
// uploads in it; answers are queued while the message is handled (no latency).
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "presets/PresetMessage.h"
#include "sim/PresetMemory.h"
#include "sim/VirtualDevice.h"

namespace orvanta::sim {

class SimulatedInstrument;

class RunningInstrument final : public VirtualDevice {
  public:
    static constexpr std::size_t kOutputReportLength = 65;

    explicit RunningInstrument(SimulatedInstrument& instrument);

    // --- Faults (any thread); counts start at 0 when the device is made ---
    // Refuses DataEnd message number n (ack 0); the data before it is not stored.
    void refuseDataEnd(int64_t n);
    // Never replies: no acknowledgement, no dump answer.
    void setSilent(bool silent);
    // Dump request number k and every later one get no answer.
    void stopAnsweringFromDump(int64_t k);
    // From dump request number k on, every read fails.
    void failReadsFromDump(int64_t k);
    // Message number k never arrives: the instrument is unplugged while it is written.
    void unplugAtMessage(int64_t k);
    // Another program's report on the same node: the answer to message number k gets report
    // after its first `after` reports (at its end when it has fewer).
    void interleaveReport(int64_t k, std::size_t after, const PresetMessage& report);
    // Whether received() keeps messages (benchmarks turn it off).
    void keepReceived(bool keep);

    // --- What the host sent ---
    bool inPcConnection() const;
    // Every message that arrived, without report id.
    std::vector<PresetMessage> received() const;
    int64_t dumpRequestCount() const;
    // Preset messages that arrived; reports of other protocols (a KBOOT query) not counted.
    int64_t messageCount() const;

  protected:
    void onOutput(std::span<const uint8_t> report) override;
    void onOpened() override;
    void onClosed() override;

  private:
    struct PendingRecord {
        uint16_t area;
        uint16_t index;
        PresetMemory::Record messages;
    };

    void handle(const PresetMessage& message);
    void reply(uint16_t code, bool accepted);
    void answerDump(uint16_t area, uint16_t index);
    bool endRecord(const PresetMessage& end);
    // Queues one report of the current answer, with an interleaved report where it is due.
    void answer(const PresetMessage& report);

    SimulatedInstrument& instrument_;
    const PresetLayout layout_;
    mutable std::mutex mutex_;
    bool inPc_ = false;
    std::optional<PendingRecord> pending_;
    std::vector<PresetMessage> pendingWavetables_;
    std::vector<PresetMessage> received_;
    bool keepReceived_ = true;
    int64_t messages_ = 0;
    int64_t dumps_ = 0;
    int64_t dataEnds_ = 0;

    int64_t refuseDataEnd_ = -1;
    bool silent_ = false;
    int64_t stopAnsweringFromDump_ = -1;
    int64_t failReadsFromDump_ = -1;
    int64_t unplugAtMessage_ = -1;
    int64_t interleaveAt_ = -1;
    std::size_t interleaveAfter_ = 0;
    PresetMessage interleaved_{};
    // Reports of the current message's answer so far, and whether the interleaved one is due.
    std::size_t answered_ = 0;
    bool interleaveDue_ = false;
};

}  // namespace orvanta::sim
