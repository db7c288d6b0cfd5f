// The explanation after a failure text: every text the tool can end on has one, the
// placeholders take the run's values, and docs/cli.md prints the table as the code holds it.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "app/FailureExplanations.h"
#include "cli/BenchExplanations.h"
#include "presets/PresetTransfer.h"

namespace orvanta::cli {
namespace {

constexpr HandlerTask Update = HandlerTask::Update;

// Every failure an update or a listing can end with.
std::vector<HandlerOutcome> failures() {
    std::vector<HandlerOutcome> outcomes = {{HandlerTask::FindDevices, Fault::NoDevices},
                                            {HandlerTask::LoadPresets, Fault::InBootloader},
                                            {Update, Fault::NoBootloader},
                                            {Update, Fault::FileRefused, 1},
                                            {Update, Fault::FileRefused, 2},
                                            {Update, Fault::FileRefused, 3},
                                            {Update, Fault::SeveralBootloaders},
                                            {Update, Fault::BootloaderChanged},
                                            {Update, Fault::Interrupted},
                                            {Update, Fault::Code, 1}};
    std::vector<int> kboot = {11, 21};
    for (int base : {30, 40, 50}) {
        for (int sub = 1; sub <= (base == 40 ? 8 : 4); ++sub) {
            kboot.push_back(base + sub);
        }
    }
    for (int code : kboot) {
        outcomes.push_back({Update, Fault::Code, code});
        // A HalfKay kind whose HalfKay write failed (1) and whose KBOOT attempt gave code.
        outcomes.push_back({Update, Fault::Code, 100 + code});
    }
    for (int code = 61; code <= 66; ++code) {
        outcomes.push_back({Update, Fault::Code, code, 0x0ABCD});
    }
    return outcomes;
}

std::string described(const HandlerOutcome& outcome) {
    return std::to_string(static_cast<int>(outcome.task)) + "/" +
           std::to_string(static_cast<int>(outcome.fault)) + "/" +
           std::to_string(outcome.code.value_or(-1));
}

TEST(FailureExplanations, EveryFailureOfAnUpdateOrListHasOne) {
    for (const HandlerOutcome& outcome : failures()) {
        EXPECT_TRUE(explainFailure(outcome, Direction::Any, {}).has_value()) << described(outcome);
    }
    const HandlerOutcome others[] = {
        {Update, Fault::None}, {HandlerTask::FindDevices, Fault::None}, {Update, Fault::Cancelled}};
    for (const HandlerOutcome& other : others) {
        EXPECT_FALSE(explainFailure(other, Direction::Any, {}).has_value()) << described(other);
    }
}

TEST(FailureExplanations, SavesAndLoadsHaveTheirOwnMeaningOfACode) {
    for (int code : {1, 2, 3, 4, 5, 6}) {
        EXPECT_TRUE(
            explainFailure({HandlerTask::SavePresets, Fault::Code, code}, Direction::Save, {})
                .has_value())
            << code;
    }
    for (int code : {1, 2, 3, 5}) {
        for (HandlerTask task : {HandlerTask::LoadPresets, HandlerTask::LoadWavetables}) {
            const HandlerOutcome outcome{task, Fault::Code, code};
            EXPECT_TRUE(explainFailure(outcome, Direction::Load, {}).has_value())
                << described(outcome);
        }
    }
    EXPECT_NE(explainFailure({HandlerTask::SavePresets, Fault::Code, 2}, Direction::Save, {}),
              explainFailure({HandlerTask::LoadPresets, Fault::Code, 2}, Direction::Load, {}));
    EXPECT_FALSE(explainFailure({HandlerTask::LoadPresets, Fault::Code, 4}, Direction::Load, {})
                     .has_value());
    // An update's code 1 is not a save's.
    EXPECT_NE(explainFailure({HandlerTask::SavePresets, Fault::Code, 1}, Direction::Save, {}),
              explainFailure({Update, Fault::Code, 1}, Direction::Load, {}));
}

// A save's 4 is a read that failed (the link), its 5 a silence or a miscount: told apart so
// that the advice fits.
TEST(FailureExplanations, ASavesFailedReadIsNotItsSilence) {
    const std::pair<int, const char*> cases[] = {
        {PresetTransfer::kSaveReadFailed, "answer could not be read"},
        {PresetTransfer::kSaveIncomplete, "stopped answering (nothing within 1000 ms)"}};
    for (const auto& [code, saying] : cases) {
        const std::string text =
            *explainFailure({HandlerTask::SavePresets, Fault::Code, code}, Direction::Save, {});
        EXPECT_NE(text.find(saying), std::string::npos) << code << ": " << text;
    }
    const auto failedRead =
        explainFailure({HandlerTask::SavePresets, Fault::Code, PresetTransfer::kSaveReadFailed},
                       Direction::Save, {});
    EXPECT_EQ(failedRead->find("stopped answering"), std::string::npos) << *failedRead;
}

TEST(FailureExplanations, PlaceholdersTakeTheRunsValues) {
    const FailureContext nimbus{"Nimbus", "nimbus", 704640, 1220736};
    EXPECT_EQ(
        explainFailure({HandlerTask::LoadPresets, Fault::FileRefused}, Direction::Load, nimbus),
        "The file has 704640 bytes, but a Nimbus preset file has 1220736: choose a file "
        "saved from a Nimbus. Nothing was sent.");
    const std::string verify =
        *explainFailure({Update, Fault::Code, 66, 0x01234}, Direction::Any, {});
    EXPECT_NE(verify.find("differs from the file at 0x01234"), std::string::npos) << verify;
    const std::string inspect = *explainFailure({Update, Fault::FileRefused, 3}, Direction::Any,
                                                {"Brio", "brio", 0, 0, "/fw/brio 2.hex"});
#ifdef _WIN32
    // Quoted as cmd and PowerShell take it.
    EXPECT_NE(inspect.find("inspect \"/fw/brio 2.hex\" --device brio"), std::string::npos)
        << inspect;
#else
    EXPECT_NE(inspect.find("inspect '/fw/brio 2.hex' --device brio"), std::string::npos) << inspect;
#endif
    const std::string name =
        *explainFailure({Update, Fault::FileRefused, 1}, Direction::Any, {"Loom", "loom", 0, 0});
    EXPECT_NE(name.find("does not contain \"loom\""), std::string::npos) << name;
    const std::string both =
        *explainFailure({Update, Fault::Code, 134}, Direction::Any, {"Brio", "brio", 0, 0});
    EXPECT_NE(both.find("failed with 34: The bootloader refused to erase"), std::string::npos)
        << both;
}

// The tables are keyed on codes, the texts shown beside them: a row whose text names another
// code than its key would explain the wrong failure.
TEST(FailureExplanations, EachRowsTextNamesTheCodeItIsKeyedOn) {
    const auto codeInText = [](std::string_view text) -> std::optional<int> {
        const std::size_t open = text.rfind('(');
        if (text.empty() || text.back() != ')' || open == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string digits(text.substr(open + 1, text.size() - open - 2));
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        return std::stoi(digits);
    };
    int checked = 0;
    for (const FailureExplanation& row : failureExplanations()) {
        const std::string text = failureStatusText(row);
        if (const auto code = codeInText(text); code && text.find("(1NN)") == std::string::npos) {
            EXPECT_EQ(*code, row.code) << text;
            ++checked;
        }
    }
    for (const BenchExplanation& row : benchExplanations()) {
        const std::string text = benchStatusText(row);
        if (const auto code = codeInText(text)) {
            EXPECT_EQ(*code, row.code) << text;
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
}

TEST(FailureExplanations, DocsCliPrintsTheTable) {
    std::ifstream in(ORVANTA_DOCS_CLI);
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    const std::string begin = "<!-- failure explanations: begin -->\n";
    const std::string end = "<!-- failure explanations: end -->";
    const std::size_t from = doc.find(begin);
    const std::size_t to = doc.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(doc.substr(from + begin.size(), to - from - begin.size()),
              failureExplanationsMarkdown())
        << "copy this table between the markers in docs/cli.md:\n"
        << failureExplanationsMarkdown();
}

}  // namespace
}  // namespace orvanta::cli
