// The ledger file: the header made once, rows kept across opens, what is refused, a cut row
// ended before the next, and rows from many threads and two processes at once left whole.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/LedgerFile.h"
#include "app/LedgerReading.h"
#include "files/AppendingFile.h"
#include "tests/cli/RunCli.h"
#ifndef _WIN32
#include "tests/support/Unprivileged.h"
#endif

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

std::string contentOf(const fs::path& path) {
    const std::vector<uint8_t> bytes = testing::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

LedgerRow rowFor(std::string serial) {
    LedgerRow row;
    row.utcTime = "2026-12-31T23:59:58.123Z";
    row.toolVersion = "1.2";
    row.command = "update";
    row.kind = "Nimbus";
    row.serial = std::move(serial);
    row.fileName = "nimbus.hex";
    row.fileSize = 1024;
    row.fileSha256 = "ab12";
    row.result = ledger_result::kOk;
    row.elapsed = std::chrono::milliseconds(1500);
    return row;
}

std::size_t headersIn(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = text.find("format,"); at != std::string::npos;
         at = text.find("format,", at + 1)) {
        ++count;
    }
    return count;
}

TEST(LedgerFile, MakesTheHeaderOnceAndKeepsTheRowsAcrossOpens) {
    const TempFolder folder;
    for (const bool existsEmpty : {false, true}) {
        SCOPED_TRACE(existsEmpty ? "an empty file" : "no file");
        const fs::path path = folder / (existsEmpty ? "empty.csv" : "new.csv");
        if (existsEmpty) {
            testing::writeFile(path, "");
        }
        {
            LedgerFile ledger;
            ASSERT_EQ(ledger.open(path.string()), std::nullopt);
            EXPECT_TRUE(ledger.rows().empty());
            EXPECT_EQ(contentOf(path), kLedgerHeaderLine);
            ASSERT_TRUE(ledger.append(rowFor("A-1")));
            ASSERT_TRUE(ledger.append(rowFor("A-2")));
            EXPECT_TRUE(ledger.rows().empty()) << "what was there when opened";
        }
        LedgerFile again;
        ASSERT_EQ(again.open(path.string()), std::nullopt);
        EXPECT_EQ(again.rows(), (std::vector<LedgerRow>{rowFor("A-1"), rowFor("A-2")}));
        ASSERT_TRUE(again.append(rowFor("A-3")));
        EXPECT_EQ(contentOf(path), std::string(kLedgerHeaderLine) + ledgerLine(rowFor("A-1")) +
                                       ledgerLine(rowFor("A-2")) + ledgerLine(rowFor("A-3")));
    }
}

TEST(LedgerFile, RefusesWhatIsNoLedgerFileAndLeavesItAlone) {
    const TempFolder folder;
    fs::create_directory(folder / "folder");
    testing::writeFile(folder / "other.csv", "name,value\r\nx,1\r\n");
    struct Case {
        const char* name;
        const char* problem;  // a part of the problem's text
    } cases[] = {
        {"folder", "folder"},
        {"other.csv", "not an Orvanta Tool ledger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / c.name;
        LedgerFile ledger;
        const auto problem = ledger.open(path.string());
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find(path.string()), std::string::npos) << *problem;
        EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
        EXPECT_FALSE(ledger.append(rowFor("A-1")));
    }
    EXPECT_EQ(contentOf(folder / "other.csv"), "name,value\r\nx,1\r\n");
}

#ifndef _WIN32
TEST(LedgerFile, RefusesALinkAndAFileItCannotRead) {
    const testing::SharedFolder folder;
    if (const auto why = folder.unreachable(); why && ::geteuid() == 0) {
        GTEST_SKIP() << "another user cannot reach the folder: " << *why;
    }
    const fs::path real = folder / "real.csv";
    testing::writeFile(real, std::string(kLedgerHeaderLine));
    fs::create_symlink(real, folder / "link.csv");
    LedgerFile ledger;
    const auto linked = ledger.open((folder / "link.csv").string());
    ASSERT_TRUE(linked);
    EXPECT_NE(linked->find("link"), std::string::npos) << *linked;

    // Readable by its owner alone: another user may neither read nor append.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    const std::string refused = testing::asUnprivilegedUser([&] {
        LedgerFile other;
        return other.open(real.string()).value_or("opened");
    });
    EXPECT_NE(refused.find("ermission denied"), std::string::npos) << refused;
    EXPECT_EQ(contentOf(real), kLedgerHeaderLine);
}
#endif

TEST(LedgerFile, EndsWhatACrashCutBeforeItsOwnRow) {
    const TempFolder folder;
    const std::string cutRow = ledgerLine(rowFor("cut, \"in a quote"));
    struct Case {
        const char* what;
        std::string before;
        std::size_t rows;  // whole rows once the next one is added
    } cases[] = {
        {"a header cut short", std::string(kLedgerHeaderLine.substr(0, 17)), 1},
        {"a row cut in a quoted value",
         std::string(kLedgerHeaderLine) + cutRow.substr(0, cutRow.find("in a")), 1},
        {"a row cut between CR and LF",
         std::string(kLedgerHeaderLine) + cutRow.substr(0, cutRow.size() - 1), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = folder / "cut.csv";
        testing::writeFile(path, c.before);
        LedgerFile ledger;
        ASSERT_EQ(ledger.open(path.string()), std::nullopt);
        ASSERT_TRUE(ledger.append(rowFor("next")));
        const LedgerContents read = parseLedger(contentOf(path));
        ASSERT_FALSE(read.problem) << *read.problem;
        EXPECT_EQ(read.rows.size(), c.rows);
        EXPECT_EQ(read.rows.back(), rowFor("next"));
        EXPECT_EQ(headersIn(contentOf(path)), 1u);
    }
}

TEST(LedgerFile, AFileEmptiedWhileOpenGetsItsHeaderAgain) {
    const TempFolder folder;
    const fs::path path = folder / "emptied.csv";
    LedgerFile ledger;
    ASSERT_EQ(ledger.open(path.string()), std::nullopt);
    ASSERT_TRUE(ledger.append(rowFor("before")));
    fs::resize_file(path, 0);
    ASSERT_TRUE(ledger.append(rowFor("after")));
    EXPECT_EQ(contentOf(path), std::string(kLedgerHeaderLine) + ledgerLine(rowFor("after")));
}

// Another process holds the lock and cuts a row meanwhile: the row that waited sees the cut
// one and ends it, instead of writing before it.
TEST(LedgerFile, AWriterWaitsForTheLockBeforeItReadsTheEnd) {
    const TempFolder folder;
    const fs::path path = folder / "locked.csv";
    LedgerFile ledger;
    ASSERT_EQ(ledger.open(path.string()), std::nullopt);
    files::AppendingFile other;
    ASSERT_EQ(other.open(path.string()), std::nullopt);
    ASSERT_TRUE(other.lock());
    std::thread waiting([&] { EXPECT_TRUE(ledger.append(rowFor("waited"))); });
    // Time for the append to reach the lock; the test holds without it too, only weaker.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string cutRow = ledgerLine(rowFor("cut"));
    ASSERT_TRUE(other.append(cutRow.substr(0, cutRow.size() / 2)));
    other.unlock();
    waiting.join();
    const LedgerContents read = parseLedger(contentOf(path));
    EXPECT_EQ(read.rows, std::vector<LedgerRow>{rowFor("waited")});
    EXPECT_EQ(read.damagedRows, 1u);
}

// Serials with the characters that quoting has to carry, so that a row split by another
// thread's would not read back.
std::string serialOf(const std::string& writer, int index) {
    return writer + "-" + std::to_string(index) + (index % 3 == 0 ? ",\"x\"\r\n=" : "");
}

void expectEveryRowWhole(const fs::path& path, const std::vector<std::string>& writers,
                         int rowsEach) {
    const std::string text = contentOf(path);
    EXPECT_TRUE(text.starts_with(kLedgerHeaderLine));
    EXPECT_EQ(headersIn(text), 1u);
    const LedgerContents read = parseLedger(text);
    ASSERT_FALSE(read.problem) << *read.problem;
    EXPECT_EQ(read.damagedRows, 0u);
    std::set<std::string> serials;
    for (const LedgerRow& row : read.rows) {
        serials.insert(row.serial);
    }
    std::set<std::string> expected;
    for (const std::string& writer : writers) {
        for (int index = 0; index < rowsEach; ++index) {
            expected.insert(serialOf(writer, index));
        }
    }
    EXPECT_EQ(read.rows.size(), expected.size());
    EXPECT_EQ(serials, expected);
}

TEST(LedgerFile, ThreadsAppendWholeRows) {
    const TempFolder folder;
    const fs::path path = folder / "threads.csv";
    LedgerFile ledger;
    ASSERT_EQ(ledger.open(path.string()), std::nullopt);
    constexpr int kRowsEach = 40;
    const std::vector<std::string> writers = {"t0", "t1", "t2", "t3", "t4", "t5"};
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (const std::string& writer : writers) {
        threads.emplace_back([&, writer] {
            for (int index = 0; index < kRowsEach; ++index) {
                if (!ledger.append(rowFor(serialOf(writer, index)))) {
                    ++failed;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failed, 0);
    expectEveryRowWhole(path, writers, kRowsEach);
}

// Two processes, each with threads of its own, start on a ledger that does not exist yet.
TEST(LedgerFile, TwoProcessesKeepOneHeaderAndWholeRows) {
    const TempFolder folder;
    const fs::path path = folder / "processes.csv";
    constexpr int kRowsEach = 25;
    const std::vector<std::string> processes = {"p0", "p1"};
    std::vector<int> exitCodes(processes.size(), -1);
    std::vector<std::thread> runs;
    for (std::size_t i = 0; i < processes.size(); ++i) {
        runs.emplace_back([&, i] {
            const std::vector<std::string> arguments = {path.string(), processes[i],
                                                        std::to_string(kRowsEach)};
#ifdef _WIN32
            exitCodes[i] =
                testing::runProgramWatching(ORVANTA_LEDGER_WRITER, arguments, folder.path(), {})
                    .exitCode;
#else
            exitCodes[i] =
                testing::runProgram(ORVANTA_LEDGER_WRITER, arguments, folder.path()).exitCode;
#endif
        });
    }
    for (std::thread& run : runs) {
        run.join();
    }
    EXPECT_EQ(exitCodes, std::vector<int>(processes.size(), 0));
    // Each process writes from its threads, named after it.
    std::vector<std::string> writers;
    for (const std::string& process : processes) {
        for (const char* thread : {"a", "b", "c"}) {
            writers.push_back(process + thread);
        }
    }
    expectEveryRowWhole(path, writers, kRowsEach);
}

}  // namespace
}  // namespace orvanta
