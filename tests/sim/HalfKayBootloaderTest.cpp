// The simulated HalfKay bootloader frame by frame, as PJRC's loader drives it: the first block
// erases the chip, so the blocks a loader skips as blank afterwards read 0xFF.
#include "sim/HalfKayBootloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "devices/KnownKinds.h"
#include "sim/SimulatedInstrument.h"
#include "sim/VirtualHidBus.h"

namespace orvanta::sim {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kReboot = 0xFFFFFF;
constexpr uint8_t kStale = 0x5A;
constexpr int kWriteTimeoutMs = 5000;

struct Block {
    uint32_t address;
    uint8_t fill;
};

// Report id 0, the address in the header's first three bytes, then the block.
Bytes report(const Block& block) {
    Bytes r(HalfKayBootloader::kReportLength, 0);
    r[1] = static_cast<uint8_t>(block.address);
    r[2] = static_cast<uint8_t>(block.address >> 8);
    r[3] = static_cast<uint8_t>(block.address >> 16);
    if (block.address != kReboot) {
        std::fill(r.begin() + 1 + HalfKayBootloader::kHeaderLength, r.end(), block.fill);
    }
    return r;
}

TEST(HalfKayBootloader, TheFirstBlockOfEachStartErasesTheWholeFlash) {
    struct Case {
        const char* name;
        // Each a start of the bootloader, then the blocks written to it.
        std::vector<std::vector<Block>> sessions;
        // The blocks that hold data afterwards; everything else reads erased (or stale).
        std::vector<Block> expected;
        bool staleKept = false;
    };
    const Case cases[] = {
        {"the first block erases the image there before", {{{0, 0x11}}}, {{0, 0x11}}},
        {"whatever the first block's address", {{{5 * 1024, 0x22}}}, {{5 * 1024, 0x22}}},
        {"blocks skipped after it read blank, the later ones do not erase",
         {{{0, 0x11}, {2 * 1024, 0x33}, {7 * 1024, 0x44}, {kReboot, 0}}},
         {{0, 0x11}, {2 * 1024, 0x33}, {7 * 1024, 0x44}}},
        {"a new start erases again",
         {{{0, 0x11}, {2 * 1024, 0x33}}, {{1024, 0x55}}},
         {{1024, 0x55}}},
        {"a reboot frame alone erases nothing", {{{kReboot, 0}}}, {}, true},
    };
    KnownKinds kinds;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualHidBus bus;
        SimulatedInstrument brio(bus, kinds.brio);
        std::fill(brio.flash().begin(), brio.flash().end(), kStale);
        for (const auto& session : c.sessions) {
            brio.switchTo(InstrumentMode::HalfKay);
            auto handle = bus.openPath(brio.device()->path());
            ASSERT_NE(handle, nullptr);
            for (const Block& block : session) {
                const Bytes r = report(block);
                ASSERT_EQ(handle->write(r.data(), r.size(), kWriteTimeoutMs),
                          static_cast<int>(r.size()));
            }
        }
        Bytes expected(brio.flash().size(), c.staleKept ? kStale : uint8_t{0xFF});
        for (const Block& block : c.expected) {
            std::fill_n(expected.begin() + block.address, HalfKayBootloader::kBlockSize,
                        block.fill);
        }
        const auto differ = std::mismatch(expected.begin(), expected.end(), brio.flash().begin());
        EXPECT_EQ(differ.first, expected.end())
            << "first wrong byte at " << (differ.first - expected.begin());
    }
}

}  // namespace
}  // namespace orvanta::sim
