/*
 * Checks how a comma-separated text becomes the list of simulated instruments, each item being a
 * kind, an optional serial after an @ and an optional state after a colon. The tests parse such
 * texts against a catalogue of the known kinds and look at the result, which holds either a list
 * or an error. Accepted texts are compared by order, kind, mode and serial; refused ones by a part
 * of the error's wording.
 */
#include "sim/SimulationList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "devices/KnownKinds.h"

namespace orvanta::sim {
namespace {

using ::testing::HasSubstr;

TEST(SimulationList, ReadsKindsAndStatesInOrder) {
    KnownKinds kinds;
    // Kinds are matched loosely: "Brio" may be capitalised, and a space or an underscore may stand
    // before the digit of a Dyad. Items without a state, such as "dyad 2", come out Running.
    const SimulationListParse parsed = parseSimulationList(
        kinds.catalogue, "Brio:halfkay,dyad 2,loom:kboot,kite:off,nimbus:running,Dyad_1");
    ASSERT_TRUE(parsed.list) << parsed.error;
    const auto& got = parsed.list->instruments;
    // The loop below indexes want by the size of got, so a list longer than six must stop the test
    // here.
    ASSERT_EQ(got.size(), 6u);
    const std::pair<uint32_t, InstrumentMode> want[] = {
        {kBrio, InstrumentMode::HalfKay},   {kDyad2, InstrumentMode::Running},
        {kLoom, InstrumentMode::Kboot},     {kKite, InstrumentMode::Off},
        {kNimbus, InstrumentMode::Running}, {kDyad1, InstrumentMode::Running}};
    for (std::size_t n = 0; n < got.size(); ++n) {
        EXPECT_EQ(got[n].kindIndex, want[n].first) << n;
        EXPECT_EQ(got[n].mode, want[n].second) << n;
    }
}

TEST(SimulationList, TakesAKindMoreThanOnceWithASerialEachAndMakesUpTheMissingOnes) {
    KnownKinds kinds;
    struct Case {
        const char* text;
        std::vector<std::string> serials;
    };
    // Made-up serials count per kind, so the two Brios around a Dyad 2 get BRIO0001 and BRIO0002.
    // A serial named by a later item is already taken: in "brio,brio@BRIO0001" the first Brio
    // becomes BRIO0002. Two kinds may share a serial, as X shows.
    const Case cases[] = {
        {"brio@A1,brio@B2:halfkay", {"A1", "B2"}},
        {"brio,dyad 2,brio", {"BRIO0001", "DYAD20001", "BRIO0002"}},
        {"brio,brio@BRIO0001", {"BRIO0002", "BRIO0001"}},
        {"brio@X,nimbus@X:kboot", {"X", "X"}},
    };
    for (const Case& c : cases) {
        const SimulationListParse parsed = parseSimulationList(kinds.catalogue, c.text);
        ASSERT_TRUE(parsed.list) << c.text << ": " << parsed.error;
        std::vector<std::string> serials;
        for (const SimulatedEntry& entry : parsed.list->instruments) {
            serials.push_back(entry.serial);
        }
        EXPECT_EQ(serials, c.serials) << c.text;
    }
    // A state after a serial is still read as the state and does not become part of the serial.
    const auto parsed = parseSimulationList(kinds.catalogue, "brio@A1,brio@B2:halfkay");
    EXPECT_EQ(parsed.list->instruments[1].kindIndex, kBrio);
    EXPECT_EQ(parsed.list->instruments[1].mode, InstrumentMode::HalfKay);
}

struct Refusal {
    const char* text;
    const char* saying;
};

class SimulationListRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(SimulationListRefusal, SaysWhatIsWrongOnOneLine) {
    KnownKinds kinds;
    const SimulationListParse parsed = parseSimulationList(kinds.catalogue, GetParam().text);
    EXPECT_FALSE(parsed.list);
    EXPECT_THAT(parsed.error, HasSubstr(GetParam().saying));
    // A control character from the input must not reach the message as it is: the line feed in
    // "a\nb" is shown as the four characters \x0a.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
}

// States, unlike kinds, are matched by exact case, so "HalfKay" is refused while "Nimbus" equals
// "nimbus". Only the first colon ends the kind, which makes "halfkay:x" one unknown state. "dyad"
// alone fits both Dyad 1 and Dyad 2. The digits of the last serial number 65, one over the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimulationListRefusal,
    ::testing::Values(Refusal{"", "empty item"}, Refusal{"brio,", "empty item"},
                      Refusal{",brio", "empty item"}, Refusal{"dyad", "names 2 kinds"},
                      Refusal{"harp:running", "unknown instrument kind \"harp\""},
                      Refusal{"brio:", "unknown state \"\" for Brio"},
                      Refusal{"brio:HalfKay", "unknown state \"HalfKay\""},
                      Refusal{"brio:halfkay:x", "unknown state \"halfkay:x\""},
                      Refusal{"quill:halfkay", "Quill has no HalfKay bootloader"},
                      Refusal{"kite:kboot", "Kite has no KBOOT bootloader"},
                      Refusal{"nimbus@A1,Nimbus@A1:kboot", "Nimbus with serial A1 is named twice"},
                      Refusal{"brio@:halfkay", "empty serial for Brio"},
                      Refusal{"@A1", "unknown instrument kind \"\""},
                      Refusal{"brio@a/b", "serial \"a/b\" for Brio has a / or \\"},
                      Refusal{"brio@a\\b", "serial \"a\\b\" for Brio has a / or \\"},
                      Refusal{"brio@.", "serial \".\" for Brio cannot be . or .."},
                      Refusal{"brio@..:halfkay", "serial \"..\" for Brio cannot be . or .."},
                      Refusal{"brio@a\nb", "serial \"a\\x0ab\" for Brio has a character"},
                      Refusal{"brio@\xc3\xa9", "serial \"\\xc3\\xa9\" for Brio has a character"},
                      Refusal{"brio@"
                              "12345678901234567890123456789012345678901234567890123456789012345",
                              "is longer than 64 bytes"}));

TEST(SimulationList, TakesASerialOfSixtyFourPrintableBytes) {
    KnownKinds kinds;
    // The tilde is the last printable ASCII character and 64 the greatest length, so this serial
    // sits on both limits. The other one, "..a", shows that dots are refused only when the whole
    // serial is "." or "..".
    const std::string serial(64, '~');
    const auto parsed = parseSimulationList(kinds.catalogue, "brio@" + serial + ",nimbus@..a");
    ASSERT_TRUE(parsed.list) << parsed.error;
    EXPECT_EQ(parsed.list->instruments[0].serial, serial);
    EXPECT_EQ(parsed.list->instruments[1].serial, "..a");
}

}  // namespace
}  // namespace orvanta::sim
