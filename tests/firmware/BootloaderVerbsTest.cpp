// The Bootloader interface's verbs, one table for both implementations: each finds the
// simulated bootloader of the selected kind by update's rule, then writes, reads, erases or
// leaves it, or refuses without sending anything where its protocol cannot.
#include <gtest/gtest.h>

#include <algorithm>

#include "firmware/KindBootloaders.h"
#include "tests/firmware/FlashRig.h"

namespace orvanta {
namespace {

using sim::InstrumentMode;

enum class Verb { Write, Read, Erase, Leave };

struct VerbCase {
    const char* name;
    uint32_t kindIndex;
    InstrumentMode mode;
    Verb verb;
    int code;
    friend void PrintTo(const VerbCase& c, std::ostream* os) { *os << c.name; }
};

class BootloaderVerbs : public ::testing::TestWithParam<VerbCase> {};

TEST_P(BootloaderVerbs, DoWhatTheirProtocolCanOnTheBootloaderFound) {
    const VerbCase& c = GetParam();
    testing::FlashRig rig;
    sim::SimulatedInstrument instrument(rig.bus, rig.kinds.catalogue.kindAt(c.kindIndex), "V1");
    instrument.switchTo(c.mode);
    std::vector<uint8_t>& flash = instrument.flash();
    const std::vector<uint8_t> pattern = testing::patternBytes(flash.size());
    std::copy(pattern.begin(), pattern.end(), flash.begin());
    rig.kinds.catalogue.select(c.kindIndex);
    const DeviceKind& kind = rig.kinds.catalogue.selectedKind();
    KindBootloaders& bootloaders = rig.services->bootloaders;

    FoundBootloader found;
    ASSERT_EQ(bootloaders.find(bootloaders.recordBaseline(), "", found), SearchResult::Found);
    EXPECT_EQ(found.protocol, kind.bootloaders().front().family);
    EXPECT_EQ(found.serialNumber, "V1");
    Bootloader& bootloader = bootloaders.of(found.protocol);
    const std::size_t writesBefore = rig.tap.writes().size();

    std::vector<uint8_t> image = testing::patternBytes(3000);
    for (uint8_t& byte : image) {
        byte ^= 0x5A;  // unlike what the flash holds
    }
    const uint32_t start = 0x1234;
    std::vector<uint8_t> read(100);
    int code = 0;
    switch (c.verb) {
        case Verb::Write: {
            const uint8_t* bytes = nullptr;
            ASSERT_GT(rig.services->hexReader.load(rig.imageFile(image).c_str(), bytes), 0);
            code = bootloader.write(found, kind, WriteSteps{});
            break;
        }
        case Verb::Read:
            code = bootloader.read(found, start, read);
            break;
        case Verb::Erase:
            code = bootloader.erase(found, kind.flashSize);
            break;
        case Verb::Leave:
            code = bootloader.leave(found, kind);
            break;
    }
    ASSERT_EQ(code, c.code);
    if (code == Bootloader::kNotOffered) {
        EXPECT_EQ(rig.tap.writes().size(), writesBefore);
        EXPECT_EQ(flash, pattern);
        EXPECT_EQ(instrument.mode(), c.mode);
        return;
    }
    switch (c.verb) {
        case Verb::Write:
            EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
            // Both leave the bootloader after a whole update.
            EXPECT_EQ(instrument.mode(), InstrumentMode::Running);
            break;
        case Verb::Read:
            EXPECT_TRUE(std::equal(read.begin(), read.end(), pattern.begin() + start));
            EXPECT_EQ(flash, pattern);
            break;
        case Verb::Erase:
            EXPECT_TRUE(
                std::all_of(flash.begin(), flash.end(), [](uint8_t b) { return b == 0xFF; }));
            EXPECT_EQ(instrument.mode(), c.mode);
            break;
        case Verb::Leave:
            EXPECT_EQ(instrument.mode(), InstrumentMode::Running);
            EXPECT_EQ(flash, pattern);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachProtocol, BootloaderVerbs,
    ::testing::Values(VerbCase{"HalfKayWrites", kBrio, InstrumentMode::HalfKay, Verb::Write, 0},
                      VerbCase{"HalfKayCannotRead", kBrio, InstrumentMode::HalfKay, Verb::Read,
                               Bootloader::kNotOffered},
                      VerbCase{"HalfKayCannotErase", kNimbus, InstrumentMode::HalfKay, Verb::Erase,
                               Bootloader::kNotOffered},
                      VerbCase{"HalfKayLeaves", kNimbus, InstrumentMode::HalfKay, Verb::Leave, 0},
                      VerbCase{"KbootWrites", kLoom, InstrumentMode::Kboot, Verb::Write, 0},
                      VerbCase{"KbootReads", kQuill, InstrumentMode::Kboot, Verb::Read, 0},
                      VerbCase{"KbootErases", kDyad2, InstrumentMode::Kboot, Verb::Erase, 0},
                      VerbCase{"KbootLeaves", kPike, InstrumentMode::Kboot, Verb::Leave, 0}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace orvanta
