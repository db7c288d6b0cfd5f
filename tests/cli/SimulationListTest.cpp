#include "sim/SimulationList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "devices/KnownKinds.h"

namespace orvanta::sim {
namespace {

using ::testing::HasSubstr;

TEST(SimulationList, ReadsKindsAndStatesInOrder) {
    KnownKinds kinds;
    const SimulationListParse parsed = parseSimulationList(
        kinds.catalogue, "Brio:halfkay,dyad 2,loom:kboot,kite:off,nimbus:running");
    ASSERT_TRUE(parsed.list) << parsed.error;
    const auto& got = parsed.list->instruments;
    ASSERT_EQ(got.size(), 5u);
    const std::pair<uint32_t, InstrumentMode> want[] = {{kBrio, InstrumentMode::HalfKay},
                                                        {kDyad2, InstrumentMode::Running},
                                                        {kLoom, InstrumentMode::Kboot},
                                                        {kKite, InstrumentMode::Off},
                                                        {kNimbus, InstrumentMode::Running}};
    for (std::size_t n = 0; n < got.size(); ++n) {
        EXPECT_EQ(got[n].kindIndex, want[n].first) << n;
        EXPECT_EQ(got[n].mode, want[n].second) << n;
    }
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
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
}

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
                      Refusal{"nimbus,Nimbus:kboot", "Nimbus is named twice"}));

}  // namespace
}  // namespace orvanta::sim
