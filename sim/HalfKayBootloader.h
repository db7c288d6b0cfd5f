#pragma once
// PJRC's HalfKay bootloader at 0x16C0/0x0478: one 1089-byte output report per 1024-byte block
// into the instrument's flash; the first block it takes erases the whole flash, whatever its
// address; the address 0xFFFFFF restarts the instrument.
#include <cstdint>
#include <mutex>
#include <vector>

#include "sim/VirtualDevice.h"

namespace orvanta::sim {

class SimulatedInstrument;

class HalfKayBootloader final : public VirtualDevice {
  public:
    static constexpr std::size_t kReportLength = 1089;
    static constexpr std::size_t kHeaderLength = 64;
    static constexpr std::size_t kBlockSize = kReportLength - 1 - kHeaderLength;
    // Erasing the whole flash before the first block takes a while.
    static constexpr int kDefaultFirstBlockDelayMs = 1500;

    explicit HalfKayBootloader(SimulatedInstrument& instrument);

    // How long the write of the first block takes to complete. Any thread.
    void setFirstBlockDelayMs(int ms);
    // The cable is pulled when block k (from 0) arrives: it and everything later is lost.
    void unplugAtBlock(int64_t k);

    // The address of every block received, in order; the reboot frame is not among them.
    std::vector<uint32_t> blockAddresses() const;
    bool rebootReceived() const;

  protected:
    void onOutput(std::span<const uint8_t> report) override;
    void onClosed() override;

  private:
    SimulatedInstrument& instrument_;
    mutable std::mutex stateMutex_;
    bool firstBlockDone_ = false;
    int64_t unplugAtBlock_ = -1;
    std::vector<uint32_t> blockAddresses_;
    bool rebootReceived_ = false;
};

}  // namespace orvanta::sim
