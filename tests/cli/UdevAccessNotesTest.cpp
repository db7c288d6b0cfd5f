/*
 * Checks the advice given for HID devices that are present but cannot be opened on Linux. Each
 * test makes up refused devices, passes them to udevAccessNotes with the path of the installed
 * udev rule, or with none, and looks for phrases in the one note per device. The rule's path comes
 * from installedUdevRule, which searches a list of folders, and its presence decides which advice
 * is given.
 */
#include "cli/UdevAccessNotes.h"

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

// The kinds are catalogue indexes the device is known to belong to. The list is empty for the
// HalfKay ids, which do not tell one kind from another.
InaccessibleDevice refused(const char* path, uint16_t vendorId, uint16_t productId,
                           std::vector<uint32_t> kinds) {
    HidDeviceInfo device;
    device.path = path;
    device.vendorId = vendorId;
    device.productId = productId;
    return {device, std::move(kinds), "Permission denied"};
}

TEST(UdevAccessNotes, NameTheNodeWhatItIsTheReasonAndTheFix) {
    KnownKinds kinds;
    const uint32_t nimbus = kNimbus;
    // Without a rule path the notes take it that no rule is installed and explain how to install
    // one.
    const auto notes = udevAccessNotes(kinds.catalogue,
                                       {refused("/dev/hidraw3", 0x16D0, 0x0DAF, {nimbus}),
                                        refused("/dev/hidraw5", 0x16C0, 0x0478, {})},
                                       std::nullopt);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_THAT(notes[0], HasSubstr("/dev/hidraw3 (16d0:0daf) is a Nimbus that cannot be "
                                    "opened: Permission denied."));
    EXPECT_THAT(notes[0],
                HasSubstr("Install the udev rule 70-orvanta.rules into /etc/udev/rules.d/"));
    EXPECT_THAT(notes[0], HasSubstr("udevadm control --reload-rules"));
    // No kind was passed for this device; the note finds from the ids alone that it is a
    // bootloader, and names both kinds that use it.
    EXPECT_THAT(notes[1], HasSubstr("(16c0:0478) is a HalfKay bootloader (Brio or Nimbus)"));
}

// Where the rule is installed already, installing it is no advice: the note names the rule
// and the two reasons it gives no access (not at the seat; plugged in before it was loaded).
TEST(UdevAccessNotes, SayWhyAnInstalledRuleGaveNoAccess) {
    KnownKinds kinds;
    TempFolder folder;
    // The order matters: the first folder that holds the rule wins.
    const std::vector<std::filesystem::path> folders = {folder / "etc", folder / "usr-lib"};
    std::filesystem::create_directories(folder / "etc");
    std::filesystem::create_directories(folder / "usr-lib");
    EXPECT_FALSE(installedUdevRule(folders));
    // An empty file is enough, since the search goes by the file's name and not by its content.
    writeFile(folder / "usr-lib" / "70-orvanta.rules", "");
    const auto rule = installedUdevRule(folders);
    ASSERT_EQ(rule, folder / "usr-lib" / "70-orvanta.rules");
    writeFile(folder / "etc" / "70-orvanta.rules", "");
    // With the rule in both folders the earlier one is reported. The variable rule still holds the
    // usr-lib path, which the note below has to quote.
    EXPECT_EQ(installedUdevRule(folders), folder / "etc" / "70-orvanta.rules");

    const uint32_t loom = kLoom;
    const auto notes =
        udevAccessNotes(kinds.catalogue, {refused("/dev/hidraw2", 0x16D0, 0x0E9F, {loom})}, rule);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_THAT(notes[0], HasSubstr("/dev/hidraw2 (16d0:0e9f) is a Loom that cannot be opened"));
    EXPECT_THAT(notes[0], HasSubstr("The udev rule is installed (" + rule->string() + ")"));
    EXPECT_THAT(notes[0], HasSubstr("at this machine's seat"));
    EXPECT_THAT(notes[0], HasSubstr("over ssh"));
    EXPECT_THAT(notes[0], HasSubstr("unplug it and plug it in again"));
    // The two kinds of advice exclude each other.
    EXPECT_THAT(notes[0], Not(HasSubstr("Install the udev rule")));
}

}  // namespace
}  // namespace orvanta::cli
