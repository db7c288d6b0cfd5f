/*
 * Takes flash blocks from output reports and copies them into the instrument's flash. The first
 * case that fits decides what onOutput does with a report: the reboot address, the planned unplug,
 * or a block to write. The slow first write is a delay set in the constructor and dropped to zero
 * once that block arrives. Settings and records share stateMutex_, as they may be used from
 * several threads.
 */
#include "sim/HalfKayBootloader.h"

#include <algorithm>

#include "devices/DeviceCatalogue.h"
#include "sim/SimulatedInstrument.h"
#include "sim/VirtualHidBus.h"

namespace orvanta::sim {

HalfKayBootloader::HalfKayBootloader(SimulatedInstrument& instrument)
    : VirtualDevice(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId,
                    kReportLength),
      instrument_(instrument) {
    setWriteDelayMs(kDefaultFirstBlockDelayMs);
}

void HalfKayBootloader::setFirstBlockDelayMs(int ms) {
    std::lock_guard lock(stateMutex_);
    // Once the first block is in, a new delay would slow every later block, so it is ignored.
    if (!firstBlockDone_) {
        setWriteDelayMs(ms);
    }
}

void HalfKayBootloader::unplugAtBlock(int64_t k) {
    std::lock_guard lock(stateMutex_);
    unplugAtBlock_ = k;
}

std::vector<uint32_t> HalfKayBootloader::blockAddresses() const {
    std::lock_guard lock(stateMutex_);
    return blockAddresses_;
}

bool HalfKayBootloader::rebootReceived() const {
    std::lock_guard lock(stateMutex_);
    return rebootReceived_;
}

void HalfKayBootloader::onClosed() {
    instrument_.hostClosed();
}

void HalfKayBootloader::onOutput(std::span<const uint8_t> report) {
    // Byte 0 is the report id; the frame follows.
    const uint32_t address = static_cast<uint32_t>(report[1]) |
                             (static_cast<uint32_t>(report[2]) << 8) |
                             (static_cast<uint32_t>(report[3]) << 16);
    std::lock_guard lock(stateMutex_);
    if (address == 0xFFFFFF) {
        rebootReceived_ = true;
        instrument_.restartWhenClosed(InstrumentMode::Running);
        return;
    }
    // The number of blocks recorded is the index of the one arriving: with 2, blocks 0 and 1 are
    // written and the third is lost. The initial -1 never matches.
    if (static_cast<int64_t>(blockAddresses_.size()) == unplugAtBlock_) {
        instrument_.bus().detach(*this);
        return;
    }
    std::vector<uint8_t>& flash = instrument_.flash();
    if (!firstBlockDone_) {
        // The first block erases the whole chip, so a host may skip blank blocks after it.
        firstBlockDone_ = true;
        setWriteDelayMs(0);
        std::fill(flash.begin(), flash.end(), uint8_t{0xFF});
    }
    blockAddresses_.push_back(address);
    // A block outside the flash is recorded but not written; one starting 512 bytes before the end
    // writes 512 of its 1024.
    if (address < flash.size()) {
        const std::size_t n = std::min(kBlockSize, flash.size() - address);
        const auto block = report.subspan(1 + kHeaderLength, n);
        std::copy(block.begin(), block.end(), flash.begin() + address);
    }
}

std::shared_ptr<VirtualDevice> makeHalfKayBootloader(SimulatedInstrument& instrument) {
    return std::make_shared<HalfKayBootloader>(instrument);
}

}  // namespace orvanta::sim
