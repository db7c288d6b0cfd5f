/*
 * Drives a DeviceLink over a simulated HID bus, so that finding, opening, writing, reading and
 * closing are checked without hardware. LinkOnBus joins a bus, the link and one attached
 * RecordingDevice; tests act through the link and then ask the device what arrived and how often
 * it was opened. The state of the bus decides the outcome: the order of attaching sets paths and
 * which device comes first, while detached, failing or blocked devices make calls fail. Time is
 * virtual, except in the test of a write that never completes, which runs in real time.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "devices/DeviceLink.h"
#include "sim/RecordingDevice.h"
#include "sim/VirtualHidBus.h"

namespace orvanta {
namespace {

using sim::BusTiming;
using sim::RecordingDevice;
using sim::VirtualHidBus;

// Devices with these ids compete for the link. Tests use kPid + 1 for a device that must not match
// and kPid + 2 for ids with nothing attached.
constexpr uint16_t kVid = 0x16D0;
constexpr uint16_t kPid = 0x0DAF;

// The order of members matters. The link is built from the bus, so the bus must come first, and it
// also outlives the link on destruction. The device has its initializer run before the constructor
// body, so attach() gets a real device. Its length of 65 is the report id plus 64 message bytes.
struct LinkOnBus {
    explicit LinkOnBus(BusTiming timing = BusTiming::Instant) : bus(timing), link(bus) {
        bus.attach(device);
    }
    VirtualHidBus bus;
    DeviceLink link;
    std::shared_ptr<RecordingDevice> device = std::make_shared<RecordingDevice>(kVid, kPid, 65);
};

// Gives 1, 2, 3 and so on up to n. No byte is zero for n below 256, so message bytes stand out
// from the report id and the padding.
std::vector<uint8_t> counting(std::size_t n) {
    std::vector<uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<uint8_t>(i + 1);
    }
    return bytes;
}

TEST(DeviceLink, SendsMessagesBehindReportIdZeroPaddedToTheReportLength) {
    LinkOnBus t;
    ASSERT_TRUE(t.link.open(kVid, kPid));

    // One byte too many: of the 65 in a report, the id takes one and leaves 64. The write count of
    // 0 shows that the link refuses it before the device sees a write.
    const auto tooLong = counting(65);
    EXPECT_FALSE(t.link.writeReport(tooLong.data(), 65));
    EXPECT_TRUE(t.device->outputs().empty());
    EXPECT_EQ(t.device->writeCount(), 0);

    const auto full = counting(64);
    EXPECT_TRUE(t.link.writeReport(full.data(), 64));
    const auto shortMessage = counting(10);
    EXPECT_TRUE(t.link.writeReport(shortMessage.data(), 10));

    const auto outputs = t.device->outputs();
    ASSERT_EQ(outputs.size(), 2u);
    std::vector<uint8_t> expectedFull{0x00};
    expectedFull.insert(expectedFull.end(), full.begin(), full.end());
    EXPECT_EQ(outputs[0], expectedFull);
    // Byte 0 is the id, bytes 1 to 10 hold the message and the remaining 54 stay zero.
    std::vector<uint8_t> expectedShort(65, 0);
    std::copy(shortMessage.begin(), shortMessage.end(), expectedShort.begin() + 1);
    EXPECT_EQ(outputs[1], expectedShort);
}

TEST(DeviceLink, ReadsQueuedReportsInOrderAndLeavesTheBufferOnTimeOut) {
    LinkOnBus t;
    ASSERT_TRUE(t.link.open(kVid, kPid));
    std::array<uint8_t, 64> buffer;
    // A marker value, so that a read that times out can be shown to leave the buffer untouched.
    buffer.fill(0xAB);

    // A time-out gives 0, which callers must tell apart from the -1 of a failed read. The wait of
    // 1000 ms passes on the bus's virtual clock only.
    EXPECT_EQ(t.link.readReport(buffer.data(), 64), 0);
    EXPECT_EQ(t.bus.virtualElapsedMs(), 1000);
    for (uint8_t b : buffer) {
        ASSERT_EQ(b, 0xAB);
    }

    // Reports that arrive while no read waits, also just after a read timed out, are kept.
    t.device->queueInput(std::vector<uint8_t>(64, 1));
    t.device->queueInput(std::vector<uint8_t>(64, 2));
    EXPECT_EQ(t.link.readReport(buffer.data(), 64), 64);
    EXPECT_EQ(buffer[0], 1);
    // readRaw draws from the same queue as readReport but takes its own time-out, here 5 ms.
    EXPECT_EQ(t.link.readRaw(buffer.data(), 64, 5), 64);
    EXPECT_EQ(buffer[0], 2);
}

TEST(DeviceLink, TakesTheFirstOfTwoDevicesWithTheSameIds) {
    LinkOnBus t;
    auto second = std::make_shared<RecordingDevice>(kVid, kPid, 65);
    t.bus.attach(second);

    EXPECT_TRUE(t.link.probe(kVid, kPid));
    EXPECT_FALSE(t.link.isOpen());
    ASSERT_TRUE(t.link.open(kVid, kPid));
    const auto message = counting(64);
    EXPECT_TRUE(t.link.writeReport(message.data(), 64));
    EXPECT_EQ(t.device->outputs().size(), 1u);
    EXPECT_EQ(second->openCount(), 0);
    // One opening is from probe() and one from open(): probing really opens the device and lets it
    // go again.
    EXPECT_EQ(t.device->openCount(), 2);
}

TEST(DeviceLink, EnumeratesInBusOrderAndOpensOneDeviceByItsPath) {
    LinkOnBus t;  // t.device is "virtual:0"
    t.device->setIdentity("A1", "Maker", "Thing", 2);
    auto other = std::make_shared<RecordingDevice>(kVid, kPid + 1, 65);
    auto second = std::make_shared<RecordingDevice>(kVid, kPid, 65);
    second->setIdentity("B2", "Maker", "Thing");
    auto locked = std::make_shared<RecordingDevice>(kVid, kPid, 65);
    locked->setOpenable(false);
    t.bus.attach(other);
    t.bus.attach(second);
    t.bus.attach(locked);

    const auto found = t.link.enumerate(kVid, kPid);
    struct Want {
        const char* path;
        const char* serial;
        int interfaceNumber;
    };
    // The device at "virtual:1" is missing because its product id differs, so path numbers count
    // over the whole bus and not over the matches. The last one was given no identity, hence the
    // empty serial.
    const Want want[] = {{"virtual:0", "A1", 2}, {"virtual:2", "B2", 0}, {"virtual:3", "", 0}};
    ASSERT_EQ(found.size(), std::size(want));
    for (std::size_t n = 0; n < found.size(); ++n) {
        EXPECT_EQ(found[n].path, want[n].path) << n;
        EXPECT_EQ(found[n].serialNumber, want[n].serial) << n;
        EXPECT_EQ(found[n].interfaceNumber, want[n].interfaceNumber) << n;
        EXPECT_EQ(found[n].vendorId, kVid) << n;
        EXPECT_EQ(found[n].productId, kPid) << n;
    }
    EXPECT_EQ(found[0].manufacturer, "Maker");
    EXPECT_EQ(found[0].product, "Thing");
    // Counted although it cannot be opened: it is attached all the same.
    EXPECT_EQ(t.link.count(kVid, kPid), 3);
    EXPECT_EQ(t.link.count(kVid, kPid + 2), 0);

    // Reaches the second match directly; open() with the same ids would take "virtual:0".
    ASSERT_TRUE(t.link.openPath("virtual:2"));
    const auto message = counting(64);
    EXPECT_TRUE(t.link.writeReport(message.data(), 64));
    EXPECT_EQ(second->outputs().size(), 1u);
    EXPECT_TRUE(t.device->outputs().empty());
    // Closed first, so that isOpen() below shows that failed openings leave the link closed.
    t.link.close();
    EXPECT_FALSE(t.link.openPath("virtual:3"));
    EXPECT_FALSE(t.link.openPath("virtual:9"));
    EXPECT_FALSE(t.link.isOpen());

    t.bus.detach(*t.device);
    EXPECT_FALSE(t.link.openPath("virtual:0"));
    EXPECT_EQ(t.link.count(kVid, kPid), 2);
    // Attaching again gives a new number at the end, "virtual:4", since 0 to 3 were used. A path
    // noted before unplugging does not find the device again.
    t.bus.attach(t.device);
    EXPECT_EQ(t.link.enumerate(kVid, kPid).back().path, "virtual:4");
}

TEST(DeviceLink, AChosenDeviceIsTakenInsteadOfTheFirstAtItsIds) {
    LinkOnBus t;  // "virtual:0", serial A1
    t.device->setIdentity("A1", "Maker", "Thing");
    auto second = std::make_shared<RecordingDevice>(kVid, kPid, 65);
    second->setIdentity("B2", "Maker", "Thing");
    t.bus.attach(second);
    auto other = std::make_shared<RecordingDevice>(kVid, kPid + 1, 65);
    t.bus.attach(other);
    const auto message = counting(64);
    // Which device got the message written after open(kVid, kPid) under each choice.
    auto receiver = [&](const DeviceChoice* choice) -> std::string {
        t.link.choose(choice);
        const bool opened = t.link.open(kVid, kPid);
        // Devices keep the outputs of earlier calls, so only growth since this point tells who
        // received this message.
        const std::size_t firstBefore = t.device->outputs().size();
        const std::size_t secondBefore = second->outputs().size();
        if (opened) {
            t.link.writeReport(message.data(), 64);
        }
        t.link.close();
        if (!opened) {
            return "none";
        }
        // "lost" means that the link opened but neither device got the message, which keeps it
        // apart from "none", where opening failed.
        return t.device->outputs().size() > firstBefore  ? "A1"
               : second->outputs().size() > secondBefore ? "B2"
                                                         : "lost";
    };
    // An empty serial or path in a choice sets no condition: the first names the device by serial
    // alone, the second the same device by path alone.
    const DeviceChoice bySerial{kVid, kPid, "B2", ""};
    const DeviceChoice byPath{kVid, kPid, "", "virtual:1"};
    const DeviceChoice missing{kVid, kPid, "C3", ""};
    EXPECT_EQ(receiver(&bySerial), "B2");
    EXPECT_EQ(receiver(&byPath), "B2");
    // A choice that matches nothing makes the opening fail; the link does not fall back to the
    // first device.
    EXPECT_EQ(receiver(&missing), "none");
    // Relies on the missing choice still being set: close() does not clear it, and probe() obeys
    // it as open() does. Passing nullptr below is what lifts it.
    EXPECT_FALSE(t.link.probe(kVid, kPid));
    // Other ids are not affected.
    EXPECT_TRUE(t.link.probe(kVid, kPid + 1));
    EXPECT_EQ(receiver(nullptr), "A1");
}

TEST(DeviceLink, ProbeAndOpenFailWithoutADeviceAndCloseIsHarmless) {
    VirtualHidBus bus;
    DeviceLink link(bus);
    EXPECT_FALSE(link.probe(kVid, kPid));
    // Closing a link that was never opened must do nothing, as must closing it twice after a
    // failed opening.
    link.close();
    EXPECT_FALSE(link.open(kVid, kPid));
    EXPECT_FALSE(link.isOpen());
    link.close();
    link.close();
    EXPECT_FALSE(link.isOpen());
}

TEST(DeviceLink, ClosesOnceAndReopens) {
    LinkOnBus t;
    ASSERT_TRUE(t.link.open(kVid, kPid));
    EXPECT_TRUE(t.device->isOpen());
    t.link.close();
    t.link.close();
    EXPECT_FALSE(t.device->isOpen());
    EXPECT_TRUE(t.link.open(kVid, kPid));
}

TEST(DeviceLink, AnUnpluggedDeviceFailsWritesAndReadsUntilClosed) {
    LinkOnBus t;
    ASSERT_TRUE(t.link.open(kVid, kPid));
    // Detached while the link holds it open, so each call below has to report the loss by itself.
    t.bus.detach(*t.device);
    const auto message = counting(64);
    std::array<uint8_t, 64> buffer{};
    EXPECT_FALSE(t.link.writeReport(message.data(), 64));
    EXPECT_EQ(t.link.writeRaw(message.data(), 64, 1000), -1);
    EXPECT_EQ(t.link.readReport(buffer.data(), 64), -1);
    EXPECT_EQ(t.link.readRaw(buffer.data(), 64, 1000), -1);
    // Losing the device does not close the link; the caller has to, even after every call has
    // failed.
    EXPECT_TRUE(t.link.isOpen());
    t.link.close();
    EXPECT_FALSE(t.link.probe(kVid, kPid));
}

TEST(DeviceLink, AFailedWriteReportsFailure) {
    LinkOnBus t;
    ASSERT_TRUE(t.link.open(kVid, kPid));
    const auto message = counting(64);
    // Writes count from zero here: write 0 goes through and write 1 fails, so a single output is
    // recorded.
    t.device->failWritesFrom(1);
    EXPECT_TRUE(t.link.writeReport(message.data(), 64));
    EXPECT_FALSE(t.link.writeReport(message.data(), 64));
    EXPECT_EQ(t.device->outputs().size(), 1u);
}

TEST(DeviceLink, AWriteThatNeverCompletesReturnsAfterItsTimeOut) {
    // Needs real time, since the time-out has to run out while the device holds the write back.
    LinkOnBus t(BusTiming::RealTime);
    ASSERT_TRUE(t.link.open(kVid, kPid));
    t.device->setWritesBlock(true);
    // writeRaw adds no report id, so the caller supplies all 65 bytes and gets 65 back on success.
    const auto message = counting(65);

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(t.link.writeRaw(message.data(), 65, 50), -1);
    const auto waited = std::chrono::steady_clock::now() - started;
    // Not a timing assertion: the write must not have been delivered, and must have ended.
    EXPECT_TRUE(t.device->outputs().empty());
    EXPECT_LT(waited, std::chrono::seconds(30));

    // A write that completes after a delay within its time-out is delivered.
    t.device->setWritesBlock(false);
    // The 5 ms delay is far below the 1000 ms time-out, so a slow write is not mistaken for a
    // stuck one.
    t.device->setWriteDelayMs(5);
    EXPECT_EQ(t.link.writeRaw(message.data(), 65, 1000), 65);
    t.link.close();
}

}  // namespace
}  // namespace orvanta
