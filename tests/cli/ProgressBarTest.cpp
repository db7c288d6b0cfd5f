// The text bar on a terminal: as wide as the terminal allows, with the bytes done and total.
#include <gtest/gtest.h>

#include "cli/ConsoleWindow.h"

namespace orvanta::cli {
namespace {

TEST(ProgressBar, FitsTheTerminalAndCountsBytes) {
    struct Case {
        ProgressMode mode;
        int position;
        int columns;
        long totalBytes;
        std::string line;
    };
    const Case cases[] = {
        {ProgressMode::Counting, 25, 27, 0, "[#####               ]  25%"},
        {ProgressMode::Counting, 50, 50, 163840,
         "[###########            ]  50%  81920/163840 bytes"},
        {ProgressMode::Counting, 100, 40, 1000, "[################] 100%  1000/1000 bytes"},
        {ProgressMode::Counting, 0, 200, 0, "[" + std::string(60, ' ') + "]   0%"},
        {ProgressMode::Counting, 150, 27, 0, "[####################] 100%"},
        {ProgressMode::Busy, 0, 20, 0, "[~~~~~~~~~~] waiting"},
    };
    for (const Case& c : cases) {
        const std::string line = progressBarLine(c.mode, c.position, c.columns, c.totalBytes);
        EXPECT_EQ(line, c.line) << c.columns;
        EXPECT_LE(line.size(), std::max<std::size_t>(c.columns, 10 + 2 + 30));
    }
}

}  // namespace
}  // namespace orvanta::cli
