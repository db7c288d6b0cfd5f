// The simulated KBOOT bootloader frame by frame, as an independent KBOOT host drives it.
#include "sim/KbootBootloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "devices/KnownKinds.h"
#include "sim/SimulatedInstrument.h"
#include "sim/VirtualHidBus.h"

namespace orvanta::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// Report ids, the first byte of each report: 1 and 2 go to the bootloader, 3 comes back from it.
constexpr uint8_t kCommandOut = 1;
constexpr uint8_t kDataOut = 2;
constexpr uint8_t kCommandIn = 3;
// Command tags, then response tags; either kind sits in byte 4, just after the four-byte report
// header.
constexpr uint8_t kFlashEraseAll = 0x01;
constexpr uint8_t kWriteMemory = 0x04;
constexpr uint8_t kGetProperty = 0x07;
constexpr uint8_t kGenericResponse = 0xA0;
constexpr uint8_t kPropertyResponse = 0xA7;
constexpr int kTimeoutMs = 1000;

// Low byte first: putLe(r, 2, 33, 2) stores 0x21 at r[2] and 0x00 at r[3]. The caller makes sure
// that at + bytes stays inside r.
void putLe(Bytes& r, std::size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        r[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
}

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A command report: id 1, the payload length, then tag, flags, 0, the parameter count and the
// parameters. claimed replaces the true length in the header when set.
Bytes command(uint8_t tag, std::vector<uint32_t> parameters, int claimed = -1) {
    Bytes r(KbootBootloader::kReportLength, 0);
    r[0] = kCommandOut;
    // Four bytes of tag, flags, zero and count, then four per parameter: {0, 64} gives 12.
    const std::size_t length = 4 + 4 * parameters.size();
    // Only the header's length field changes with claimed; the report keeps its full size and its
    // real parameters.
    putLe(r, 2, claimed >= 0 ? static_cast<uint32_t>(claimed) : static_cast<uint32_t>(length), 2);
    r[4] = tag;
    r[7] = static_cast<uint8_t>(parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        putLe(r, 8 + 4 * i, parameters[i], 4);
    }
    return r;
}

// Every payload byte holds fill, whatever length is claimed, so a claim of 40 still goes out in a
// report of the usual size.
Bytes data(uint8_t fill, int claimed) {
    Bytes r(KbootBootloader::kReportLength, fill);
    r[0] = kDataOut;
    r[1] = 0;
    putLe(r, 2, static_cast<uint32_t>(claimed), 2);
    return r;
}

// The meaning of value depends on tag: a generic response repeats the command's tag there, a
// property response carries the property.
struct Answer {
    uint8_t tag = 0;
    uint32_t status = 0;
    uint32_t value = 0;
};

struct KbootBootloaderTest : ::testing::Test {
    KbootBootloaderTest() : loom(bus, kinds.loom) {
        // The mode is switched before the path is read, so that the handle belongs to the device
        // present in bootloader mode. The flash starts at 0x00 because erased bytes read 0xFF,
        // which makes an erase visible.
        loom.switchTo(InstrumentMode::Kboot);
        handle = bus.openPath(loom.device()->path());
        std::fill(loom.flash().begin(), loom.flash().end(), uint8_t{0x00});
    }
    void send(const Bytes& report) {
        ASSERT_EQ(handle->write(report.data(), report.size(), kTimeoutMs),
                  static_cast<int>(report.size()));
    }
    // Looks at the queue without reading, so a test can show that a command got no answer without
    // waiting out a timeout.
    bool answered() const { return loom.device()->pendingInputCount() > 0; }
    // The next command response: its tag, status and the value after it.
    Answer next() {
        std::array<uint8_t, KbootBootloader::kReportLength> r{};
        const int n = handle->read(r.data(), r.size(), kTimeoutMs);
        EXPECT_EQ(n, static_cast<int>(r.size()));
        EXPECT_EQ(r[0], kCommandIn);
        // Behind the four header bytes and four bytes of tag, flags and count come the parameters:
        // the status at byte 8, the value at byte 12.
        return Answer{r[4], le32(&r[8]), le32(&r[12])};
    }

    KnownKinds kinds;
    VirtualHidBus bus;
    SimulatedInstrument loom;
    std::unique_ptr<HidHandle> handle;
};

TEST_F(KbootBootloaderTest, FlashEraseAllErasesTheWholeFlash) {
    send(command(kFlashEraseAll, {0}));
    const Answer a = next();
    EXPECT_EQ(a.tag, kGenericResponse);
    EXPECT_EQ(a.status, KbootBootloader::kStatusSuccess);
    EXPECT_EQ(a.value, kFlashEraseAll);
    EXPECT_EQ(std::count(loom.flash().begin(), loom.flash().end(), uint8_t{0xFF}),
              static_cast<std::ptrdiff_t>(loom.kind().flashSize));
}

TEST_F(KbootBootloaderTest, GetPropertyAnswersTheMaxPacketSizeOfKbootOverHid) {
    struct Case {
        uint32_t property;
        uint32_t status;
        uint32_t value;
    };
    // An unknown property is still answered with a property response; only its status tells it
    // apart, and its value is 0.
    const Case cases[] = {
        {0x0B, KbootBootloader::kStatusSuccess, 32},
        {0x0C, KbootBootloader::kStatusUnknownProperty, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        send(command(kGetProperty, {c.property}));
        const Answer a = next();
        EXPECT_EQ(a.tag, kPropertyResponse);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.value, c.value);
    }
}

// A report claiming more payload than its 32 bytes is not executed, as on a real bootloader,
// but the log says why nothing answers.
TEST_F(KbootBootloaderTest, AReportClaimingMoreThanItHoldsIsLoggedAndNotExecuted) {
    std::vector<std::string> sunk;
    loom.log().setSink([&](const std::string& line) { sunk.push_back(line); });

    // The command really holds 8 bytes; the claimed 33 is one more than a report can carry, the
    // smallest claim that must be refused.
    send(command(kFlashEraseAll, {0}, 33));
    EXPECT_FALSE(answered());
    EXPECT_EQ(loom.flash()[0], 0x00) << "not erased";

    std::fill_n(loom.flash().begin(), 64, uint8_t{0xFF});  // erased where the write goes
    // Address 0 and 64 bytes, so two full data reports of 32. The bootloader answers twice: here
    // to the command, and again after the last data byte.
    send(command(kWriteMemory, {0, 64}));
    EXPECT_EQ(next().status, KbootBootloader::kStatusSuccess);
    // Must not count towards the 64 bytes either: had it done so, the two valid reports below
    // would not land at offsets 0 and 32.
    send(data(0x77, 40));
    EXPECT_EQ(loom.flash()[0], 0xFF) << "the oversize data report wrote nothing";
    send(data(0x12, 32));
    send(data(0x34, 32));
    const Answer closing = next();
    EXPECT_EQ(closing.status, KbootBootloader::kStatusSuccess) << "the data phase went on";
    EXPECT_EQ(loom.flash()[0], 0x12);
    EXPECT_EQ(loom.flash()[32], 0x34);
    EXPECT_FALSE(answered());

    const auto lines = loom.log().lines();
    // One line for each refused report; the accepted command and data reports add none.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("command report claims 33 payload bytes"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("data report claims 40 payload bytes"), std::string::npos) << lines[1];
    EXPECT_NE(lines[0].find(loom.serial()), std::string::npos) << lines[0];
    // The sink received the same lines in the same order as the log kept them.
    EXPECT_EQ(sunk, lines);
}

}  // namespace
}  // namespace orvanta::sim
