#include "cli/HidrawAccess.h"

#include <cerrno>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "devices/KnownKinds.h"
#include "tests/cli/RunCli.h"

namespace orvanta::cli {
namespace {

using orvanta::testing::TempFolder;
using orvanta::testing::writeFile;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(HidrawUevent, ReadsUsbIdsOnly) {
    const struct {
        const char* uevent;
        std::optional<std::pair<uint16_t, uint16_t>> ids;
    } cases[] = {
        {"DRIVER=hid-generic\nHID_ID=0003:000016D0:00000DAF\nHID_NAME=Orvanta Nimbus\n",
         std::pair<uint16_t, uint16_t>{0x16D0, 0x0DAF}},
        {"HID_ID=0003:00001fc9:0000815b", std::pair<uint16_t, uint16_t>{0x1FC9, 0x815B}},
        {"HID_ID=0005:000016D0:00000DAF\n", std::nullopt},  // Bluetooth
        {"HID_NAME=no ids\n", std::nullopt},
        {"HID_ID=0003:0000XYZW:00000DAF\n", std::nullopt},
        {"HID_ID=0003:000116D0:00000DAF\n", std::nullopt},  // beyond 16 bits
    };
    for (const auto& c : cases) {
        const auto ids = usbIdsFromUevent(c.uevent);
        ASSERT_EQ(ids.has_value(), c.ids.has_value()) << c.uevent;
        if (ids) {
            EXPECT_EQ(ids->vendorId, c.ids->first) << c.uevent;
            EXPECT_EQ(ids->productId, c.ids->second) << c.uevent;
        }
    }
}

TEST(HidrawNodes, ListsNodesWithTheirIdsFromSysfs) {
    TempFolder folder;
    for (const auto& [node, uevent] : {std::pair{"hidraw1", "HID_ID=0003:000016C0:00000478\n"},
                                       std::pair{"hidraw0", "HID_ID=0003:00001FC9:0000815B\n"},
                                       std::pair{"hidraw2", "HID_ID=0018:00001FC9:0000815B\n"}}) {
        std::filesystem::create_directories(folder / "sys" / node / "device");
        writeFile(folder / "sys" / node / "device" / "uevent", uevent);
    }
    const auto nodes = listHidrawNodes(folder / "sys", "/dev");
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].node, "/dev/hidraw0");
    EXPECT_EQ(nodes[0].ids.productId, 0x815B);
    EXPECT_EQ(nodes[1].node, "/dev/hidraw1");
    EXPECT_EQ(nodes[1].ids.vendorId, 0x16C0);
    EXPECT_TRUE(listHidrawNodes(folder / "absent", "/dev").empty());
}

TEST(HidrawNotes, NameTheNodeTheKindAndTheFixForANodeWithoutPermission) {
    KnownKinds kinds;
    const std::vector<HidrawNode> nodes = {
        {"/dev/hidraw3", {0x16D0, 0x0DAF}},  // a Nimbus without access
        {"/dev/hidraw4", {0x1234, 0x5678}},  // not an instrument
        {"/dev/hidraw5", {0x16C0, 0x0478}},  // a bootloader that opens
        {"/dev/hidraw6", {0x16D0, 0x0EA0}},  // a Pike that is gone again
    };
    const auto tryOpen = [](const std::filesystem::path& node) {
        if (node == "/dev/hidraw5") {
            return 0;
        }
        return node == "/dev/hidraw6" ? ENOENT : EACCES;
    };
    const auto notes = inaccessibleInstrumentNotes(kinds.catalogue, nodes, std::nullopt, tryOpen);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_THAT(notes[0], HasSubstr("/dev/hidraw3 (16d0:0daf) is a Nimbus that cannot be opened"));
    EXPECT_THAT(notes[0],
                HasSubstr("Install the udev rule 70-orvanta.rules into /etc/udev/rules.d/"));
    EXPECT_THAT(notes[0], HasSubstr("udevadm control --reload-rules"));
}

TEST(HidrawNotes, NameTheHalfKayBootloaderByTheKindsThatUseIt) {
    KnownKinds kinds;
    const auto notes =
        inaccessibleInstrumentNotes(kinds.catalogue, {{"/dev/hidraw0", {0x16C0, 0x0478}}},
                                    std::nullopt, [](const auto&) { return EACCES; });
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_THAT(notes[0], HasSubstr("is a HalfKay bootloader (Brio or Nimbus)"));
}

// Where the rule is installed already, installing it is no advice: the note names the rule
// and the two reasons it gives no access (not at the seat; plugged in before it was loaded).
TEST(HidrawNotes, SayWhyAnInstalledRuleGaveNoAccess) {
    KnownKinds kinds;
    TempFolder folder;
    const std::vector<std::filesystem::path> folders = {folder / "etc", folder / "usr-lib"};
    std::filesystem::create_directories(folder / "etc");
    std::filesystem::create_directories(folder / "usr-lib");
    EXPECT_FALSE(installedUdevRule(folders));
    writeFile(folder / "usr-lib" / "70-orvanta.rules", "");
    const auto rule = installedUdevRule(folders);
    ASSERT_EQ(rule, folder / "usr-lib" / "70-orvanta.rules");
    writeFile(folder / "etc" / "70-orvanta.rules", "");
    EXPECT_EQ(installedUdevRule(folders), folder / "etc" / "70-orvanta.rules");

    const auto notes =
        inaccessibleInstrumentNotes(kinds.catalogue, {{"/dev/hidraw2", {0x16D0, 0x0E9F}}}, rule,
                                    [](const auto&) { return EACCES; });
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_THAT(notes[0], HasSubstr("/dev/hidraw2 (16d0:0e9f) is a Loom that cannot be opened"));
    EXPECT_THAT(notes[0], HasSubstr("The udev rule is installed (" + rule->string() + ")"));
    EXPECT_THAT(notes[0], HasSubstr("at this machine's seat"));
    EXPECT_THAT(notes[0], HasSubstr("over ssh"));
    EXPECT_THAT(notes[0], HasSubstr("unplug it and plug it in again"));
    EXPECT_THAT(notes[0], Not(HasSubstr("Install the udev rule")));
}

}  // namespace
}  // namespace orvanta::cli
