// Which HalfKay bootloader is the instrument's, from what was attached before the reset prompt
// and what is attached now; and whether the one found is still there right before the write.
#include <gtest/gtest.h>

#include <vector>

#include "firmware/BootloaderSearch.h"

namespace orvanta {
namespace {

HidDeviceInfo device(const char* path, const char* serial, const char* port = "") {
    HidDeviceInfo info;
    info.path = path;
    info.serialNumber = serial;
    info.port = port;
    return info;
}

TEST(BootloaderSearch, AHalfKayBootloaderCountsOnlyWhenItCanBeTheInstruments) {
    const HidDeviceInfo waiting = device("/dev/hidraw1", "BRIO0001", "1-2");
    const HidDeviceInfo nimbus = device("/dev/hidraw0", "NIMBUS0001", "1-1");
    const struct {
        const char* name;
        UpdateBaseline baseline;
        std::vector<HidDeviceInfo> now;
        HalfKayVerdict verdict;
        const char* path;  // with One
        bool unconfirmed;
    } cases[] = {
        {"attached before the prompt",
         {{waiting}, {nimbus}},
         {waiting},
         HalfKayVerdict::None,
         "",
         false},
        {"new, on the instrument's port",
         {{waiting}, {nimbus}},
         {waiting, device("/dev/hidraw0", "NIMBUS0001", "1-1")},
         HalfKayVerdict::One,
         "/dev/hidraw0",
         false},
        {"a freed path taken by another serial is new",
         {{waiting}, {nimbus}},
         {device("/dev/hidraw1", "NIMBUS0001")},
         HalfKayVerdict::One,
         "/dev/hidraw1",
         false},
        {"new, on another port",
         {{}, {nimbus}},
         {device("/dev/hidraw2", "X", "1-3")},
         HalfKayVerdict::None,
         "",
         false},
        {"new, its port not told",
         {{}, {nimbus}},
         {device("/dev/hidraw2", "NIMBUS0001")},
         HalfKayVerdict::One,
         "/dev/hidraw2",
         false},
        {"new, its serial not told",
         {{}, {nimbus}},
         {device("/dev/hidraw2", "")},
         HalfKayVerdict::One,
         "/dev/hidraw2",
         false},
        {"new, showing another instrument's serial",
         {{}, {nimbus}},
         {device("/dev/hidraw2", "BRIO0001")},
         HalfKayVerdict::None,
         "",
         false},
        {"two new, ports not told",
         {{}, {device("/dev/hidraw0", "NIMBUS0001")}},
         {device("/dev/hidraw2", ""), device("/dev/hidraw3", "")},
         HalfKayVerdict::Several,
         "",
         false},
        {"two new, one on the instrument's port, one's port not told",
         {{}, {nimbus}},
         {device("/dev/hidraw2", "", "1-1"), device("/dev/hidraw3", "")},
         HalfKayVerdict::Several,
         "",
         false},
        {"two new, the instrument's port not told",
         {{}, {device("/dev/hidraw0", "NIMBUS0001")}},
         {device("/dev/hidraw2", "", "1-1"), device("/dev/hidraw3", "", "2-1")},
         HalfKayVerdict::Several,
         "",
         false},
        {"no instrument ran: the lone one, unproven",
         {{waiting}, {}},
         {waiting},
         HalfKayVerdict::One,
         "/dev/hidraw1",
         true},
        {"no instrument ran: two",
         {{}, {}},
         {waiting, device("/dev/hidraw2", "X")},
         HalfKayVerdict::Several,
         "",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HalfKayPick pick = pickHalfKay(c.baseline, c.now);
        EXPECT_EQ(pick.verdict, c.verdict);
        if (c.verdict == HalfKayVerdict::One) {
            EXPECT_EQ(pick.device.path, c.path);
            EXPECT_EQ(pick.kindUnconfirmed, c.unconfirmed);
        }
    }
}

TEST(BootloaderSearch, TheBootloaderFoundMustStillBeThereAndAloneInItsNewness) {
    const HidDeviceInfo other = device("/dev/hidraw1", "BRIO0001");
    FoundBootloader found;
    found.protocol = BootloaderFamily::HalfKay;
    found.path = "/dev/hidraw0";
    found.serialNumber = "NIMBUS0001";
    found.halfKayAtCheck = {device("/dev/hidraw0", "NIMBUS0001"), other};
    const HidDeviceInfo same = device("/dev/hidraw0", "NIMBUS0001");
    EXPECT_TRUE(stillAttached(found, std::vector{same, other}, {}));
    EXPECT_TRUE(stillAttached(found, std::vector{same}, {})) << "another one left";
    EXPECT_FALSE(stillAttached(found, std::vector{other}, {})) << "gone";
    EXPECT_FALSE(stillAttached(found, std::vector{device("/dev/hidraw0", "B2"), other}, {}))
        << "another serial at its path";
    EXPECT_FALSE(stillAttached(found, std::vector{same, device("/dev/hidraw2", "C3")}, {}))
        << "a newcomer";

    found.protocol = BootloaderFamily::Kboot;
    found.halfKayAtCheck = {};
    EXPECT_TRUE(stillAttached(found, {}, std::vector{same}));
    EXPECT_FALSE(stillAttached(found, {}, std::vector{other}));
}

TEST(BootloaderSearch, ANamedSerialPicksItsBootloaderWhateverElseWaits) {
    const std::vector<HidDeviceInfo> now = {device("/dev/hidraw1", "B2"),
                                            device("/dev/hidraw2", "H1")};
    const HalfKayPick named = pickHalfKayBySerial(now, "H1");
    EXPECT_EQ(named.verdict, HalfKayVerdict::One);
    EXPECT_EQ(named.device.path, "/dev/hidraw2");
    EXPECT_EQ(pickHalfKayBySerial(now, "ZZ").verdict, HalfKayVerdict::None);
    const std::vector<HidDeviceInfo> twins = {device("/dev/hidraw1", "H1"),
                                              device("/dev/hidraw2", "H1")};
    EXPECT_EQ(pickHalfKayBySerial(twins, "H1").verdict, HalfKayVerdict::Several);
}

}  // namespace
}  // namespace orvanta
