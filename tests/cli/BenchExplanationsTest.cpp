// The failure texts of reset, erase, read and verify explained, and docs/cli.md's copy of them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/BenchExplanations.h"

namespace orvanta::cli {
namespace {

TEST(BenchExplanations, FillInTheAddressAndTheKindAndKnowOnlyTheirTexts) {
    const auto mismatch = explainBenchFailure("Verify failed at 0x00123 (66)", "Loom");
    ASSERT_TRUE(mismatch);
    EXPECT_NE(mismatch->find("differs from the file at 0x00123: the Loom holds"), std::string::npos)
        << *mismatch;
    const auto cut = explainBenchFailure("Read failed at 0x00140 (65)", "Pike");
    ASSERT_TRUE(cut);
    EXPECT_NE(cut->find("stopped at 0x00140"), std::string::npos) << *cut;
    for (const char* unknown : {"Verified", "Update failed (34)", "Read failed at 0x1 (67)",
                                "Erase failed at 0x00000 (34)"}) {
        EXPECT_FALSE(explainBenchFailure(unknown, "Loom")) << unknown;
    }
    // Every row is reached by the text it names, with no placeholder left.
    for (const BenchExplanation& entry : benchExplanations()) {
        std::string status = entry.status;
        if (const std::size_t at = status.find("ADDRESS"); at != std::string::npos) {
            status.replace(at, 7, "0x00010");
        }
        const auto text = explainBenchFailure(status, "Quill");
        ASSERT_TRUE(text) << status;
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
