#include "sim/SimulationLog.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta::sim {
namespace {

// A simulation that runs for days (a demo, a bridge) must not grow its log without end.
TEST(SimulationLog, KeepsOnlyItsLatestLines) {
    SimulationLog log;
    const std::size_t noted = SimulationLog::kKeptLines + 20;
    for (std::size_t i = 0; i < noted; ++i) {
        log.note("line " + std::to_string(i));
    }
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), SimulationLog::kKeptLines);
    EXPECT_EQ(lines.front(), "line 20");
    EXPECT_EQ(lines.back(), "line " + std::to_string(noted - 1));
}

}  // namespace
}  // namespace orvanta::sim
