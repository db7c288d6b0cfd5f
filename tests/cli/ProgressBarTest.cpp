// The text bar on a terminal: as wide as the terminal allows, with the bytes done and total.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/ConsoleWindow.h"
#include "cli/TransferBytes.h"
#include "devices/KnownKinds.h"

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

TEST(ProgressBar, ShrinksToNarrowTerminalsWithRealBytesAndPhases) {
    struct Case {
        int position;
        int columns;
        BarDetail detail;
        std::string line;
    };
    const Case cases[] = {
        // The byte counts go first, then the bar shrinks to 20 columns, then only the number.
        {50, 34, {2621, 262144, ""}, "[#############              ]  50%"},
        {50, 20, {2621, 262144, ""}, "[######       ]  50%"},
        {50, 19, {2621, 262144, ""}, "50%"},
        {99, 60, {262144, 262144, ""}, "[" + std::string(31, '#') + " ]  99%  262144/262144 bytes"},
        {40,
         50,
         {65536, 163840, "read back"},
         "read back [#####        ]  40%  65536/163840 bytes"},
        {40, 12, {65536, 163840, "read back"}, "read back 40%"},
    };
    for (const Case& c : cases) {
        const std::string line =
            progressBarLine(ProgressMode::Counting, c.position, c.columns, c.detail);
        EXPECT_EQ(line, c.line) << c.columns;
        if (c.columns >= 20) {
            EXPECT_LE(line.size(), static_cast<std::size_t>(c.columns)) << line;
        }
    }
}

TEST(ProgressBar, RedrawsAndErasesWithoutEscapeSequences) {
    KnownKinds kinds;
    std::ostringstream out;
    std::ostringstream bar;
    ConsoleWindow window(kinds.catalogue, out, &bar);
    TransferBytes bytes(nullptr);
    window.setBarLayout(40, 64);
    window.countBytesWith(&bytes, ConsoleWindow::BarCount::Sent);
    window.resetProgress();
    const uint8_t frame[36] = {2, 0, 32, 0};
    bytes.wrote(frame, 36);
    bytes.wrote(frame, 36);
    window.advanceProgress(100);
    const uint8_t readBack[36] = {4, 0, 32, 0};
    bytes.read(readBack, 36, true, 1000);
    window.redrawBar();
    window.setStatus("Updated successfully");
    window.hideProgress();
    const std::string drawn = bar.str();
    EXPECT_EQ(drawn.find('\033'), std::string::npos);
    EXPECT_NE(drawn.find("100%  64/64 bytes"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("read back [#####     ]  50%  32/64 bytes"), std::string::npos) << drawn;
    // Ends wiped: a carriage return, spaces over the last line, a carriage return.
    EXPECT_EQ(drawn.substr(drawn.rfind('\r', drawn.size() - 2)).find_first_not_of("\r "),
              std::string::npos);
}

}  // namespace
}  // namespace orvanta::cli
