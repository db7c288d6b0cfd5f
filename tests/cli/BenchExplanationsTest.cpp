// The failure texts of reset, erase, read and verify explained, and docs/cli.md's copy of them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/BenchExplanations.h"

namespace orvanta::cli {
namespace {

TEST(BenchExplanations, FillInTheAddressAndTheKindAndKnowOnlyTheirOutcomes) {
    const auto mismatch =
        explainBenchFailure({HandlerTask::Verify, Fault::Code, 66, 0x00123}, "Loom");
    ASSERT_TRUE(mismatch);
    EXPECT_NE(mismatch->find("differs from the file at 0x00123: the Loom holds"), std::string::npos)
        << *mismatch;
    const auto cut = explainBenchFailure({HandlerTask::Read, Fault::Code, 65, 0x00140}, "Pike");
    ASSERT_TRUE(cut);
    EXPECT_NE(cut->find("stopped at 0x00140"), std::string::npos) << *cut;
    const HandlerOutcome unknown[] = {{HandlerTask::Verify, Fault::None},
                                      {HandlerTask::Update, Fault::Code, 34},
                                      {HandlerTask::Read, Fault::Code, 67, 0x1},
                                      {HandlerTask::Erase, Fault::Code, 35}};
    for (const HandlerOutcome& outcome : unknown) {
        EXPECT_FALSE(explainBenchFailure(outcome, "Loom")) << outcome.code.value_or(-1);
    }
    // Every row is reached by the outcome it names, with no placeholder left.
    for (const BenchExplanation& entry : benchExplanations()) {
        const HandlerOutcome outcome{entry.task, entry.fault,
                                     entry.code < 0 ? std::nullopt : std::optional<int>(entry.code),
                                     0x00010};
        const auto text = explainBenchFailure(outcome, "Quill");
        ASSERT_TRUE(text) << benchStatusText(entry);
        EXPECT_EQ(text->find('{'), std::string::npos) << *text;
    }
}

TEST(BenchExplanations, DocsCliPrintsTheTable) {
    std::ifstream in(ORVANTA_DOCS_CLI);
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    const std::string begin = "<!-- bench failure explanations: begin -->\n";
    const std::string end = "<!-- bench failure explanations: end -->";
    const std::size_t from = doc.find(begin);
    const std::size_t to = doc.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(doc.substr(from + begin.size(), to - from - begin.size()),
              benchExplanationsMarkdown())
        << "copy this table between the markers in docs/cli.md:\n"
        << benchExplanationsMarkdown();
}

}  // namespace
}  // namespace orvanta::cli
