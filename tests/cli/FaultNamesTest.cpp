// The outcome table: every failure has a status text and a fault name of its own, the names
// are those docs/cli.md lists, and no status text is written anywhere but in the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/FailureExplanations.h"
#include "app/OutcomeTable.h"
#include "cli/BenchExplanations.h"
#include "cli/FaultTable.h"
#include "devices/KnownKinds.h"

namespace orvanta::cli {
namespace {

namespace fs = std::filesystem;
using T = HandlerTask;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string described(const HandlerOutcome& outcome) {
    return std::to_string(static_cast<int>(outcome.task)) + "/" +
           std::to_string(static_cast<int>(outcome.fault)) + "/" +
           std::to_string(outcome.code.value_or(-1));
}

// Every failure the handlers end with: the explained ones, and those without an explanation.
std::vector<HandlerOutcome> knownFailures() {
    std::vector<HandlerOutcome> failures = {
        {T::SelectDevice, Fault::DeviceNotFound},
        {T::Update, Fault::Cancelled},
        {T::SavePresets, Fault::Cancelled},
        {T::LoadWavetables, Fault::Cancelled},
        {T::SaveBankB, Fault::NotOffered},
        {T::SavePresets, Fault::Code, kNoPresetKind},
        {T::Reset, Fault::NotOffered},
        {T::Erase, Fault::NotOffered},
        {T::Read, Fault::RangeBeyondFlash},
        {T::LoadPresets, Fault::Code, 6},
        {T::LoadWavetables, Fault::Code, 6},
        {T::SaveBankB, Fault::Code, 4},
        {T::LoadBankB, Fault::FileRefused},
    };
    for (const FailureExplanation& row : failureExplanations()) {
        // The row that leads the explanation of 1NN stands for each of them.
        const int code = row.code == -2 ? 134 : row.code;
        failures.push_back(
            {row.shownAs, row.fault, code < 0 ? std::nullopt : std::optional<int>(code), 0x00010});
    }
    for (const BenchExplanation& row : benchExplanations()) {
        failures.push_back({row.task, row.fault,
                            row.code < 0 ? std::nullopt : std::optional<int>(row.code), 0x00010});
    }
    return failures;
}

TEST(FaultNames, EveryFailureHasAFaultOfItsOwnAndAText) {
    const KnownKinds kinds;
    const DeviceKind& brio = kinds.brio;
    for (const HandlerOutcome& failure : knownFailures()) {
        SCOPED_TRACE(described(failure));
        ASSERT_NE(faultName(failure), nullptr);
        EXPECT_STRNE(faultName(failure), kOtherFault);
        EXPECT_EQ(exitStatusOf(failure), kFailedExitStatus);
        const bool silent = failure.fault == Fault::Cancelled ||
                            (failure.fault == Fault::NotOffered && failure.task == T::SaveBankB);
        const std::optional<std::string> text = statusText(failure, brio);
        EXPECT_EQ(!text || text->empty(), silent) << text.value_or("(none)");
        if (text && !silent) {
            EXPECT_EQ(text->find('{'), std::string::npos) << *text;
        }
    }
    // A code no row names still fails, by the catch-all name.
    EXPECT_STREQ(faultName({T::Update, Fault::Code, 99}), kOtherFault);
    for (HandlerTask task : kAllTasks) {
        const HandlerOutcome success{task, Fault::None};
        EXPECT_EQ(faultName(success), nullptr);
        EXPECT_EQ(exitStatusOf(success), kSucceededExitStatus);
        EXPECT_TRUE(statusText(success, brio).has_value()) << static_cast<int>(task);
    }
}

// The names scripts rely on: a row that moved a code to another name would break them.
TEST(FaultNames, NameTheWayItEnded) {
    const struct {
        HandlerOutcome outcome;
        const char* name;
    } cases[] = {
        {{T::FindDevices, Fault::NoDevices}, "no_devices"},
        {{T::Update, Fault::NoBootloader}, "timeout"},
        {{T::Verify, Fault::NoBootloader}, "timeout"},
        {{T::Reset, Fault::SeveralBootloaders}, "several_bootloaders"},
        {{T::Update, Fault::BootloaderChanged}, "bootloader_changed"},
        {{T::Update, Fault::Cancelled}, "cancelled"},
        {{T::Update, Fault::Code, 11}, "open_failed"},
        {{T::SavePresets, Fault::Code, 1}, "open_failed"},
        {{T::LoadPresets, Fault::Code, 2}, "open_failed"},
        {{T::LoadPresets, Fault::Code, 1}, "file_unreadable"},
        {{T::Update, Fault::Code, 34}, "erase_failed"},
        {{T::Update, Fault::Code, 45}, "write_failed"},
        {{T::Update, Fault::Code, 111}, "write_failed"},
        {{T::Reset, Fault::Code, 1}, "reset_failed"},
        {{T::Update, Fault::Code, 54}, "reset_failed"},
        {{T::Read, Fault::Code, 65, 0x40}, "read_failed"},
        {{T::Verify, Fault::Code, 66, 0x40}, "mismatch"},
        {{T::Read, Fault::Code, 2}, "file_unwritable"},
        {{T::SaveBankB, Fault::Code, 6}, "interrupted"},
        {{T::Read, Fault::Interrupted}, "interrupted"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(faultName(c.outcome), c.name) << described(c.outcome);
    }
}

// The fault table of docs/cli.md, between its markers.
std::optional<std::string> docsFaultTable() {
    const std::string doc = readText(ORVANTA_DOCS_CLI);
    const std::string begin = "<!-- faults: begin -->\n";
    const std::size_t from = doc.find(begin);
    const std::size_t to = doc.find("<!-- faults: end -->");
    if (from == std::string::npos || to == std::string::npos) {
        return std::nullopt;
    }
    return doc.substr(from + begin.size(), to - from - begin.size());
}

TEST(FaultNames, AreDistinctAndDocsCliListsEachOfThem) {
    std::set<std::string> names;
    const std::regex snakeCase("[a-z]+(_[a-z]+)*");
    for (const FaultEntry& entry : faultEntries()) {
        EXPECT_TRUE(std::regex_match(entry.name, snakeCase)) << entry.name;
        EXPECT_TRUE(names.insert(entry.name).second) << "twice: " << entry.name;
    }
    const std::optional<std::string> documentedTable = docsFaultTable();
    ASSERT_TRUE(documentedTable) << "docs/cli.md has no <!-- faults: begin/end --> markers";
    const std::string& table = *documentedTable;
    std::set<std::string> documented;
    const std::regex row("^\\| `([^`]+)` \\|");
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        if (std::smatch found; std::regex_search(line, found, row) && found[1] != "fault") {
            documented.insert(found[1]);
        }
    }
    EXPECT_EQ(documented, names);
    EXPECT_EQ(table, faultTableMarkdown()) << "copy this table between the markers in "
                                              "docs/cli.md:\n"
                                           << faultTableMarkdown();
}

// The text of a string literal as the sources hold it; comments left out.
std::string sourceCode(const fs::path& root) {
    std::string code;
    for (const char* folder : {"app", "cli", "devices", "files", "firmware", "presets", "sim"}) {
        if (!fs::exists(root / folder)) {
            continue;
        }
        for (const auto& file : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = file.path().extension().string();
            if (extension != ".cpp" && extension != ".h") {
                continue;
            }
            std::istringstream lines(readText(file.path()));
            for (std::string line; std::getline(lines, line);) {
                const std::size_t comment = line.find("//");
                code += line.substr(0, comment) + "\n";
            }
        }
    }
    return code;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

TEST(StatusTexts, AreWrittenOnlyInTheOutcomeTable) {
    const std::string code = sourceCode(ORVANTA_SOURCE_DIR);
    ASSERT_NE(code.find("\"Device selected\""), std::string::npos) << "sources not found";
    const KnownKinds kinds;
    std::vector<HandlerOutcome> outcomes = knownFailures();
    for (HandlerTask task : kAllTasks) {
        outcomes.push_back({task, Fault::None});
    }
    for (const HandlerOutcome& outcome : outcomes) {
        const std::optional<std::string> text = statusText(outcome, kinds.brio);
        if (text && !text->empty()) {
            // Once as a row of the table, or (with its values filled in) nowhere.
            const std::size_t count = occurrences(code, "\"" + *text + "\"");
            EXPECT_LE(count, 1u) << *text;
            if (count == 1) {
                const std::string table =
                    readText(fs::path(ORVANTA_SOURCE_DIR) / "app" / "OutcomeTable.cpp");
                EXPECT_NE(table.find("\"" + *text + "\""), std::string::npos) << *text;
            }
        }
    }
}

}  // namespace
}  // namespace orvanta::cli
