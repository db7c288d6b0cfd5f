// The ledger's text: a row as a CSV line and back, the time, the refusal of what is no
// ledger of this format, the end of a row cut by a crash, and the --skip-done lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LedgerEnd.h"
#include "app/LedgerReading.h"
#include "app/LedgerRow.h"

namespace orvanta {
namespace {

using namespace std::chrono;

// Checks the ledger's text functions in memory, with no file touched. The tests vary one row,
// mostly in its serial, turn it into a line and hand header plus lines to the parser, which
// returns rows, a count of damaged rows, or a problem that refuses the whole text. Cuts are
// simulated by taking every prefix of a line, and the writer's repair is tested by putting its
// lead between such a prefix and a new row. The last test looks up finished work in rows without
// going through text.
LedgerRow sampleRow(std::string serial) {
    return LedgerRow{
        .utcTime = "2026-12-31T23:59:58.123Z",
        .toolVersion = "1.2",
        .command = "update",
        .kind = "Brio",
        .serial = std::move(serial),
        .port = "1-2.3",
        .bootloaderVersion = "",
        .fileName = "brio-2.1.hex",
        .fileSize = 48213,
        .fileSha256 = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
        .result = std::string(ledger_result::kFailed),
        .fault = "device-unplugged",
        .elapsed = milliseconds(33412)};
}

// Quoting doubles inner quotes. A serial that starts with =, +, -, @, tab or CR also gets a
// leading apostrophe, so +1 is written as "'+1". A serial that itself starts with an apostrophe
// gets a second one, since the reader could not otherwise tell it from a guard. The same signs
// further in, as in inner=1-2, change nothing.
TEST(LedgerLine, QuotesWhatCsvNeedsAndGuardsWhatASpreadsheetWouldRun) {
    struct Case {
        const char* serial;
        const char* field;
    } cases[] = {
        {"A1B2C3", "A1B2C3"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"line\nfeed", "\"line\nfeed\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "\"'+1\""},
        {"-1+2", "\"'-1+2\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\tcmd", "\"'\tcmd\""},
        {"\rcmd", "\"'\rcmd\""},
        {"'quoted", "\"''quoted\""},
        {"inner=1-2", "inner=1-2"},
    };
    // The text around the serial is the same in each case, so a difference can only come from how
    // the serial was written. The leading 1 is the row's format number.
    const std::string before = "1,2026-12-31T23:59:58.123Z,1.2,update,Brio,";
    const std::string after =
        ",1-2.3,,brio-2.1.hex,48213,"
        "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08,failed,"
        "device-unplugged,33.412\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        const LedgerRow row = sampleRow(c.serial);
        const std::string line = ledgerLine(row);
        EXPECT_EQ(line, before + c.field + after);
        const LedgerContents read = parseLedger(std::string(kLedgerHeaderLine) + line);
        // The streamed text is evaluated only when the assertion fails, so an empty problem is not
        // dereferenced.
        ASSERT_FALSE(read.problem) << *read.problem;
        EXPECT_EQ(read.rows, std::vector<LedgerRow>{row}) << "read back as written";
    }
}

// Five empty fields stand between the serial and the result: port, bootloader version, file name,
// size and hash. A size that was not set is left empty and not written as 0.
TEST(LedgerLine, LeavesOptionalFieldsEmpty) {
    LedgerRow row;
    row.utcTime = "2026-01-02T03:04:05.006Z";
    row.toolVersion = "1.2";
    row.command = "reset";
    row.kind = "Loom";
    row.serial = "L-1";
    row.result = ledger_result::kOk;
    row.elapsed = milliseconds(5);
    EXPECT_EQ(ledgerLine(row), "1,2026-01-02T03:04:05.006Z,1.2,reset,Loom,L-1,,,,,,ok,,0.005\r\n");
}

// Times are rounded down, not to the nearest: 999 us past midnight still gives .000. This also
// holds before 1970, where -1 ms is second -1 plus 999 ms, hence 23:59:59.999.
TEST(LedgerTime, IsIso8601InUtcToTheMillisecond) {
    struct Case {
        system_clock::time_point time;
        const char* text;
    } cases[] = {
        {system_clock::time_point{}, "1970-01-01T00:00:00.000Z"},
        {sys_days{2026y / December / 31} + 23h + 59min + 58s + 123ms, "2026-12-31T23:59:58.123Z"},
        {sys_days{2024y / February / 29} + 12h + 7ms, "2024-02-29T12:00:00.007Z"},
        {sys_days{2027y / January / 1} + 999us, "2027-01-01T00:00:00.000Z"},
        {system_clock::time_point{} - 1ms, "1969-12-31T23:59:59.999Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utcTimeText(c.time), c.text);
    }
    // Seconds are not split into minutes or hours, and the milliseconds keep three digits: 3600050
    // ms is 3600.050.
    EXPECT_EQ(secondsText(milliseconds(33412)), "33.412");
    EXPECT_EQ(secondsText(milliseconds(0)), "0.000");
    EXPECT_EQ(secondsText(milliseconds(3600050)), "3600.050");
}

// No separator is added, because the header and each line bring their own CRLF.
std::string ledgerText(const std::vector<LedgerRow>& rows) {
    std::string text(kLedgerHeaderLine);
    for (const LedgerRow& row : rows) {
        text += ledgerLine(row);
    }
    return text;
}

TEST(LedgerParse, LeavesOutALastLineThatACrashCut) {
    const std::vector<LedgerRow> rows = {sampleRow("A-1"), sampleRow("with,comma"),
                                         sampleRow("two\r\nlines")};
    const std::string whole = ledgerText(rows);
    // This serial needs the guard, doubled quotes, a comma and a line break, so the cuts also fall
    // inside quotes, between two doubled quotes and between CR and LF.
    const std::string cut = ledgerLine(sampleRow("=\"quoted\",\r\nand more"));
    // The full length is left out, as that row would be whole. The longest cut lacks only the
    // final LF and must still not count as a row, nor as a damaged one.
    for (std::size_t length = 0; length < cut.size(); ++length) {
        SCOPED_TRACE(length);
        const LedgerContents read = parseLedger(whole + cut.substr(0, length));
        ASSERT_FALSE(read.problem) << *read.problem;
        EXPECT_EQ(read.rows, rows);
        EXPECT_EQ(read.damagedRows, 0u);
    }
}

TEST(LedgerParse, RefusesTextThatIsNoLedgerOfThisFormat) {
    const std::string header(kLedgerHeaderLine);
    std::string newerRow = ledgerLine(sampleRow("N-1"));
    // The format number is the first character of a row, so this makes it a row of format 2.
    newerRow[0] = '2';
    std::string newerHeader = header;
    // Two characters before the end is just ahead of the header's CRLF, so the new column joins
    // the same line.
    newerHeader.insert(newerHeader.size() - 2, ",operator");
    struct Case {
        const char* what;
        std::string text;
        const char* problem;  // a part of the problem's text; null: read as a ledger
    } cases[] = {
        {"empty", "", nullptr},
        {"a header cut short", header.substr(0, 20), nullptr},
        {"another CSV", "name,value\r\nx,1\r\n", "not an Orvanta Tool ledger"},
        {"one line of something else", "hello", "no header line"},
        {"a newer row", header + ledgerLine(sampleRow("A-1")) + newerRow, "format 2"},
        {"newer columns", newerHeader + newerRow, "format 2"},
        {"newer columns, no rows", newerHeader, "other columns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LedgerContents read = parseLedger(c.text);
        if (c.problem == nullptr) {
            EXPECT_FALSE(read.problem);
        } else {
            ASSERT_TRUE(read.problem);
            EXPECT_NE(read.problem->find(c.problem), std::string::npos) << *read.problem;
            // A refusal hands over no rows, not even the readable A-1 ahead of the newer row.
            EXPECT_TRUE(read.rows.empty());
        }
    }
}

// Wherever a crash cuts the last row (or the header), what a writer puts before its own row
// leaves valid CSV whose last row is whole.
TEST(LedgerEnd, EndsARowCutAnywhereSoThatTheNextRowIsWhole) {
    const LedgerRow next = sampleRow("N-2");
    const std::string header(kLedgerHeaderLine);
    const std::string cutRow = ledgerLine(sampleRow("\"q\",\r\n=x"));
    std::vector<std::string> cuts;
    // Starts at 0, an empty file, and includes the whole header. The row's cuts can therefore
    // start at 1.
    for (std::size_t length = 0; length <= header.size(); ++length) {
        cuts.push_back(header.substr(0, length));
    }
    for (std::size_t length = 1; length <= cutRow.size(); ++length) {
        cuts.push_back(header + cutRow.substr(0, length));
    }
    for (const std::string& cut : cuts) {
        SCOPED_TRACE(::testing::PrintToString(cut));
        // The state must carry over between the two reads, as the split can fall inside a quoted
        // field or between CR and LF.
        LedgerEnd end;
        // Read in two pieces, as a writer reads on from where it was.
        end.read(cut.substr(0, cut.size() / 2));
        end.read(cut.substr(cut.size() / 2));
        EXPECT_EQ(end.offset(), cut.size());
        // The lead depends on where the cut fell: it has to complete a cut header as well as close
        // a cut row, or the parser would refuse the text or swallow the next row.
        const LedgerContents read = parseLedger(cut + end.lead() + ledgerLine(next));
        ASSERT_FALSE(read.problem) << *read.problem;
        ASSERT_FALSE(read.rows.empty());
        EXPECT_EQ(read.rows.back(), next);
        // Once a single character of the cut row exists, it must show up as one row, whole or
        // damaged. A cut after the header thus gives 2 in total, a cut within it 1.
        const std::size_t before = cut.size() > header.size() ? 1 : 0;
        EXPECT_EQ(read.rows.size() + read.damagedRows, before + 1);
    }
}

TEST(AlreadyDone, NeedsASuccessOfTheSameCommandSerialAndFile) {
    // Sets the four fields the lookup depends on and leaves the rest as in the sample, whose own
    // result is a failure.
    const auto row = [](std::string command, std::string serial, std::string sha,
                        std::string_view result) {
        LedgerRow r = sampleRow(std::move(serial));
        r.command = std::move(command);
        r.fileSha256 = std::move(sha);
        r.result = std::string(result);
        return r;
    };
    const std::vector<LedgerRow> rows = {
        row("update", "S-1", "abc1", ledger_result::kOk),
        row("update", "S-2", "abc1", ledger_result::kFailed),
        row("update", "S-2", "abc1", ledger_result::kSkipped),
        row("save", "S-3", "def2", ledger_result::kOk),
        row("update", "", "abc1", ledger_result::kOk),
    };
    // The hash matches in either case, ABC1 as abc1, but the serial must match exactly, so a
    // trailing space is a different instrument. An empty serial is not done even though a
    // successful row with an empty serial and the same file exists, because it identifies no
    // instrument.
    struct Case {
        const char* command;
        const char* serial;
        const char* sha;
        bool done;
    } cases[] = {
        {"update", "S-1", "abc1", true},  {"update", "S-1", "ABC1", true},
        {"update", "S-2", "abc1", false}, {"update", "S-1", "def2", false},
        {"save", "S-1", "abc1", false},   {"update", "S-1 ", "abc1", false},
        {"update", "", "abc1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.serial + " " + c.sha);
        EXPECT_EQ(alreadyDone(rows, c.command, c.serial, c.sha), c.done);
    }
}

}  // namespace
}  // namespace orvanta
