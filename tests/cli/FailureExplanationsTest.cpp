// The explanation after a failure text: every text the tool can end on has one, the
// placeholders take the run's values, and docs/cli.md prints the table as the code holds it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "cli/FailureExplanations.h"

namespace orvanta::cli {
namespace {

std::vector<std::string> failureTexts() {
    std::vector<std::string> texts = {"No devices found",
                                      "Restart device",
                                      "Update failed (timeout exceeded)",
                                      "Invalid firmware file (1)",
                                      "Invalid firmware file (2)",
                                      "Invalid firmware file (3)",
                                      "Update failed (several bootloaders attached)",
                                      "Update failed (bootloader changed)",
                                      "Update interrupted",
                                      "Update failed (1)"};
    std::vector<int> kboot = {11, 21};
    for (int base : {30, 40, 50}) {
        for (int sub = 1; sub <= (base == 40 ? 8 : 4); ++sub) {
            kboot.push_back(base + sub);
        }
    }
    for (int code : kboot) {
        texts.push_back("Update failed (" + std::to_string(code) + ")");
        // A HalfKay kind whose HalfKay write failed (1) and whose KBOOT attempt gave code.
        texts.push_back("Update failed (" + std::to_string(100 + code) + ")");
    }
    for (int code = 61; code <= 66; ++code) {
        texts.push_back("Verify failed at 0x0ABCD (" + std::to_string(code) + ")");
    }
    return texts;
}

TEST(FailureExplanations, EveryFailureTextOfAnUpdateOrListHasOne) {
    for (const std::string& text : failureTexts()) {
        EXPECT_TRUE(explainFailure(text, Direction::Any, {}).has_value()) << text;
    }
    for (const char* success : {"Updated successfully", "Devices found, select one", ""}) {
        EXPECT_FALSE(explainFailure(success, Direction::Any, {}).has_value()) << success;
    }
}

TEST(FailureExplanations, SavesAndLoadsHaveTheirOwnMeaningOfACode) {
    const std::pair<const char*, std::vector<int>> presets[] = {
        {"Presets transfer failed (", {1, 2, 3, 4, 5, 6}}};
    for (int code : presets[0].second) {
        const std::string text = presets[0].first + std::to_string(code) + ")";
        EXPECT_TRUE(explainFailure(text, Direction::Save, {}).has_value()) << text;
    }
    for (int code : {1, 2, 3, 5}) {
        for (const char* prefix : {"Presets transfer failed (", "Wavetables transfer failed ("}) {
            const std::string text = prefix + std::to_string(code) + ")";
            EXPECT_TRUE(explainFailure(text, Direction::Load, {}).has_value()) << text;
        }
    }
    EXPECT_NE(explainFailure("Presets transfer failed (2)", Direction::Save, {}),
              explainFailure("Presets transfer failed (2)", Direction::Load, {}));
    EXPECT_FALSE(explainFailure("Presets transfer failed (4)", Direction::Load, {}).has_value());
}

TEST(FailureExplanations, PlaceholdersTakeTheRunsValues) {
    const FailureContext nimbus{"Nimbus", "nimbus", 704640, 1220736};
    EXPECT_EQ(explainFailure("Wrong presets file", Direction::Load, nimbus),
              "The file has 704640 bytes, but a Nimbus preset file has 1220736: choose a file "
              "saved from a Nimbus. Nothing was sent.");
    const std::string verify = *explainFailure("Verify failed at 0x01234 (66)", Direction::Any, {});
    EXPECT_NE(verify.find("differs from the file at 0x01234"), std::string::npos) << verify;
    const std::string inspect = *explainFailure("Invalid firmware file (3)", Direction::Any,
                                                {"Brio", "brio", 0, 0, "/fw/brio 2.hex"});
#ifdef _WIN32
    // Quoted as cmd and PowerShell take it.
    EXPECT_NE(inspect.find("inspect \"/fw/brio 2.hex\" --device brio"), std::string::npos)
        << inspect;
#else
    EXPECT_NE(inspect.find("inspect '/fw/brio 2.hex' --device brio"), std::string::npos) << inspect;
#endif
    const std::string name =
        *explainFailure("Invalid firmware file (1)", Direction::Any, {"Loom", "loom", 0, 0});
    EXPECT_NE(name.find("does not contain \"loom\""), std::string::npos) << name;
    const std::string both =
        *explainFailure("Update failed (134)", Direction::Any, {"Brio", "brio", 0, 0});
    EXPECT_NE(both.find("failed with 34: The bootloader refused to erase"), std::string::npos)
        << both;
}

TEST(FailureExplanations, TheCodeIsTheNumberInTheClosingParentheses) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"Update failed (34)", 34},
        {"Invalid firmware file (2)", 2},
        {"Verify failed at 0x01234 (66)", 66},
        {"Update failed (timeout exceeded)", std::nullopt},
        {"Wrong presets file", std::nullopt},
        {"Updated successfully", std::nullopt},
        {"()", std::nullopt},
    };
    for (const auto& [text, code] : cases) {
        EXPECT_EQ(statusCode(text), code) << text;
    }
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
