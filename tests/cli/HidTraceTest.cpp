// The trace of the device link, with a clock that moves only when the test says.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <sstream>

#include "cli/HidTrace.h"
#include "devices/DeviceLink.h"
#include "sim/RecordingDevice.h"
#include "sim/VirtualHidBus.h"

namespace orvanta::cli {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A link to one recording device at 16d0:0e9f, traced with clock.
struct TracedLink {
    explicit TracedLink(std::function<int64_t()> clock) : trace(out, std::move(clock)) {
        bus.attach(device);
        link.setObserver(&trace);
    }
    sim::VirtualHidBus bus;
    std::shared_ptr<sim::RecordingDevice> device =
        std::make_shared<sim::RecordingDevice>(0x16D0, 0x0E9F, 36);
    std::ostringstream out;
    HidTrace trace;
    DeviceLink link{bus};
};

TEST(HidTrace, EveryStepOnTheLinkIsOneLineWithItsTime) {
    sim::VirtualHidBus bus;
    auto device = std::make_shared<sim::RecordingDevice>(0x16D0, 0x0E9F, 36);
    bus.attach(device);
    int64_t now = 5000;
    std::ostringstream out;
    HidTrace trace(out, [&now] { return now; });
    DeviceLink link(bus);
    link.setObserver(&trace);

    EXPECT_FALSE(link.probe(0x1FC9, 0x815B));
    EXPECT_TRUE(link.open(0x16D0, 0x0E9F));
    now += 3;
    const uint8_t command[] = {0x01, 0x00, 0x02, 0x00, 0x07, 0xAB};
    link.writeRaw(command, sizeof command, 1000);
    std::array<uint8_t, 36> buffer{};
    now += 1000;
    EXPECT_EQ(link.readRaw(buffer.data(), 36, 1000), 0);
    const uint8_t answer[] = {0x03, 0x00, 0x01, 0x00, 0xA0};
    device->queueInput(answer);
    now += 12345;
    EXPECT_EQ(link.readRaw(buffer.data(), 36, 1000), 5);
    const uint8_t message[] = {0x12, 0x34};
    device->queueInput(message);
    EXPECT_EQ(link.readReport(buffer.data(), 64), 2);
    EXPECT_TRUE(link.writeReport(message, 2));
    device->unplug();
    EXPECT_EQ(link.readReport(buffer.data(), 64), -1);
    link.close();
    link.close();  // nothing open: nothing to trace

    EXPECT_EQ(linesOf(out.str()), (std::vector<std::string>{
                                      "      0 ms  probe 1fc9:815b nothing",
                                      "      0 ms  open 16d0:0e9f",
                                      "      3 ms  out  id 01  5 bytes  00 02 00 07 ab",
                                      "   1003 ms  in   time-out after 1000 ms",
                                      "  13348 ms  in   id 03  4 bytes  00 01 00 a0",
                                      "  13348 ms  in   id 00  2 bytes  12 34",
                                      "  13348 ms  out  id 00  2 bytes  12 34",
                                      "  13348 ms  in   read failed: No such device",
                                      "  13348 ms  close",
                                  }));
}

TEST(HidTrace, AFailedWriteAndAFailedOpenSaySo) {
    TracedLink t([] { return int64_t{7}; });
    t.device->setOpenable(false);
    EXPECT_FALSE(t.link.open(0x16D0, 0x0E9F));
    t.device->setOpenable(true);
    ASSERT_TRUE(t.link.open(0x16D0, 0x0E9F));
    t.device->failWritesFrom(0);
    const uint8_t frame[] = {0x02, 0x00};
    EXPECT_EQ(t.link.writeRaw(frame, 2, 1000), -1);
    EXPECT_EQ(linesOf(t.out.str()),
              (std::vector<std::string>{
                  "      0 ms  open 16d0:0e9f failed",
                  "      0 ms  open 16d0:0e9f",
                  "      0 ms  out  id 02  1 bytes  00  (write failed: Input/output error)",
              }));
}

TEST(HidTrace, AFailedStepNamesTheSystemsReason) {
    const uint8_t frame[] = {0x02, 0x00};
    std::array<uint8_t, 36> buffer{};
    struct Case {
        const char* name;
        std::function<void(sim::RecordingDevice&)> fault;
        std::function<int(DeviceLink&)> step;
        std::string line;
    };
    const auto write = [&](DeviceLink& link) { return link.writeRaw(frame, 2, 1000); };
    const auto read = [&](DeviceLink& link) { return link.readRaw(buffer.data(), 36, 1000); };
    const Case cases[] = {
        {.name = "write never completes",
         .fault = [](sim::RecordingDevice& d) { d.setWritesBlock(true); },
         .step = write,
         .line = "out  id 02  1 bytes  00  (write failed: not completed within 1000 ms)"},
        {.name = "write to an unplugged device",
         .fault = [](sim::RecordingDevice& d) { d.unplug(); },
         .step = write,
         .line = "out  id 02  1 bytes  00  (write failed: No such device)"},
        {.name = "read fails",
         .fault = [](sim::RecordingDevice& d) { d.setReadsFail(true); },
         .step = read,
         .line = "in   read failed: Input/output error"},
        {.name = "read cut short by a signal",
         .fault = [](sim::RecordingDevice& d) { d.cutNextReadShort([] {}); },
         .step = read,
         .line = "in   read failed: Interrupted system call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TracedLink t([] { return int64_t{0}; });
        ASSERT_TRUE(t.link.open(0x16D0, 0x0E9F));
        c.fault(*t.device);
        EXPECT_EQ(c.step(t.link), -1);
        EXPECT_EQ(linesOf(t.out.str()), (std::vector<std::string>{"      0 ms  open 16d0:0e9f",
                                                                  "      0 ms  " + c.line}));
    }
}

TEST(HidTrace, TheHeaderAndTheBenchLinesStandAlone) {
    TraceHeader header;
    header.tool = "orvanta-cli 1.2";
    header.startedUtc = "2026-12-30T11:20:05Z";
    header.commandLine = {"orvanta-cli", "update", "my fw.hex", "it's", "--device", "loom", ""};
    EXPECT_EQ(traceHeaderLine(header),
              "# orvanta-cli trace 3; tool orvanta-cli 1.2; started 2026-12-30T11:20:05Z; "
              "command orvanta-cli update 'my fw.hex' 'it'\\''s' --device loom ''");
    header.commandLine = {"orvanta-cli"};
    header.file = "/a b/loom.hex";
    EXPECT_EQ(traceHeaderLine(header),
              "# orvanta-cli trace 3; tool orvanta-cli 1.2; started 2026-12-30T11:20:05Z; "
              "command orvanta-cli; file '/a b/loom.hex'");

    sim::VirtualHidBus bus;
    auto device = std::make_shared<sim::RecordingDevice>(0x16D0, 0x0E9F, 36);
    device->setIdentity("L1", "Orvanta", "Loom");
    bus.attach(device);
    std::ostringstream out;
    HidTrace trace(out, [] { return int64_t{0}; });
    DeviceLink link(bus);
    link.setObserver(&trace);
    trace.identifyWith([&link](uint16_t vendorId, uint16_t productId, const std::string&) {
        return link.identify(vendorId, productId);
    });
    EXPECT_EQ(link.count(0x16D0, 0x0E9F), 1);
    EXPECT_EQ(link.count(0x16C0, 0x0478), 0);
    ASSERT_TRUE(link.open(0x16D0, 0x0E9F));
    trace.status("Press reset button.");
    EXPECT_EQ(linesOf(out.str()),
              (std::vector<std::string>{
                  "      0 ms  enumerate 16d0:0e9f: 1 device: serial L1, path virtual:0",
                  "      0 ms  enumerate 16c0:0478: 0 devices",
                  "      0 ms  open 16d0:0e9f, serial L1, path virtual:0",
                  "      0 ms  status \"Press reset button.\"",
              }));
}

}  // namespace
}  // namespace orvanta::cli
