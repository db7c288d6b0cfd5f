// Device- and user-provided strings in text output and traces: one line each, no escape
// sequence reaches the terminal; JSON keeps the exact value.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/DeviceListing.h"
#include "cli/EscapedText.h"
#include "cli/HidTrace.h"
#include "cli/JsonReport.h"
#include "devices/DeviceLink.h"
#include "sim/RecordingDevice.h"
#include "sim/VirtualHidBus.h"

namespace orvanta::cli {
namespace {

TEST(EscapedText, ControlBytesAreSpelledOut) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"L1", "L1"},
        {"C:\\Users\\a\\fw.hex", "C:\\Users\\a\\fw.hex"},  // nothing to escape: as it is
        {"L1\nforged", "L1\\nforged"},
        {"a\rb\tc", "a\\rb\\tc"},
        {"\x1b[2J", "\\x1b[2J"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x7f", "\\x7f"},
        {"\\\n", "\\\\\\n"},  // once escaping, a backslash is doubled
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},                  // C1 CSI as UTF-8
        {"S\xc3\xa9rie", "S\xc3\xa9rie"},  // other UTF-8 stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapedForText(c.text), c.shown) << c.text;
    }
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A device whose serial and product name try to forge a line and clear the screen.
TEST(EscapedText, AHostileDeviceStaysOnItsLinesInTheListAndTheTrace) {
    const std::vector<std::string> serials = {"L1\n   0 ms  close", "\x1b[2J\x1b[H", "L\r1\t\\",
                                              "\xc2\x9b"
                                              "2J"};
    for (const std::string& serial : serials) {
        sim::VirtualHidBus bus;
        auto device = std::make_shared<sim::RecordingDevice>(0x16D0, 0x0E9F, 36);
        device->setIdentity(serial, "Orvanta", "Loom\x1b]0;x\x07");
        bus.attach(device);
        std::ostringstream out;
        HidTrace trace(out, [] { return int64_t{0}; });
        DeviceLink link(bus);
        link.setObserver(&trace);
        trace.identifyWith([&link](uint16_t vendorId, uint16_t productId, const std::string&) {
            return link.identify(vendorId, productId);
        });
        TraceHeader header;
        header.commandLine = {"orvanta-cli", "update", "--serial", serial};
        trace.header(header);
        link.count(0x16D0, 0x0E9F);
        ASSERT_TRUE(link.open(0x16D0, 0x0E9F));
        trace.status("Loom " + serial + ": Updated successfully");

        ListedDevice listed;
        listed.name = "Loom";
        listed.key = "loom";
        listed.state = "running";
        listed.serial = serial;
        listed.path = "virtual:0\n" + serial;
        const std::string text = out.str() + deviceLine(listed) + "\n";

        EXPECT_EQ(linesOf(text).size(), 5u) << text;
        EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
        EXPECT_EQ(text.find('\r'), std::string::npos) << text;
        EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos) << text;
        EXPECT_EQ(listJson({listed})[0].value("serial", ""), serial);
    }
}

}  // namespace
}  // namespace orvanta::cli
