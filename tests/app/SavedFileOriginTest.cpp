// The sidecar beside a saved file: what is written reads back the same, a missing one is no
// problem, and whatever else is there is refused with a reason instead of taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/SavedFileOrigin.h"
#include "tests/cli/RunCli.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::writeFile;

// Writes and reads the small JSON file kept beside a saved file, in a temporary folder. A reading
// has three outcomes: an origin, no origin with an empty problem when nothing is there, or no
// origin with a reason. The first test goes from absent to written to read back, the second
// replaces a valid sidecar with bad ones and at last with a folder.
SavedFileOrigin brioOrigin() {
    return {.kindName = "Brio",
            .kindKey = "brio",
            .serial = "A1",
            .port = "1-2.3",
            .utcTime = "2026-12-31T23:59:58.123Z",
            .toolVersion = "1.2",
            .sha256 = std::string(64, 'a'),
            .size = 704640};
}

TEST(SavedFileOrigin, WhatIsWrittenReadsBackAndNoSidecarIsNoProblem) {
    TempFolder folder;
    const std::string saved = (folder / "brio.orvanta").string();
    EXPECT_EQ(sidecarPath(saved), saved + ".json");

    // Read before anything is written, so absence is told apart from refusal by the empty problem.
    const SidecarReading none = readSidecar(saved);
    EXPECT_FALSE(none.origin);
    EXPECT_EQ(none.problem, "");

    // No value means success. The saved file itself is not created here, so the one entry counted
    // at the end is the sidecar.
    ASSERT_EQ(writeSidecar(saved, brioOrigin()), std::nullopt);
    const SidecarReading reading = readSidecar(saved);
    EXPECT_EQ(reading.problem, "");
    ASSERT_TRUE(reading.origin);
    EXPECT_EQ(*reading.origin, brioOrigin());
    // The replacing writer leaves no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(SavedFileOrigin, ASidecarThatIsNoneOfOursIsRefusedWithItsReason) {
    TempFolder folder;
    const std::string saved = (folder / "brio.orvanta").string();
    // The cases for size and serial change one thing in this text. Dropping its last two
    // characters removes 3}, and the 14 characters replaced are exactly "serial": "A1".
    const std::string valid =
        R"({"format": 1, "kind": "Brio", "kind_key": "brio", "serial": "A1", "port": "",)"
        R"( "utc_time": "t", "tool_version": "1.2", "sha256": "ab", "size": 3})";
    // The oversized content is one byte over the limit and only spaces, which is no JSON either.
    // The reason expected shows that the size is judged first.
    const struct {
        const char* name;
        std::string content;
        const char* reason;
    } cases[] = {
        {"not JSON", "{\"format\": 1,", "is not a JSON object"},
        {"an array", "[1, 2]", "is not a JSON object"},
        {"no format", R"({"kind": "Brio"})", "has no format number"},
        {"a newer format", R"({"format": 2})", "has format 2, which this tool does not read"},
        {"a size as text", valid.substr(0, valid.size() - 2) + "\"3\"}", "has no size"},
        {"no serial", std::string(valid).replace(valid.find("\"serial\""), 14, "\"x\": \"A1\""),
         "has no text \"serial\""},
        {"far too large", std::string(kSidecarMaxBytes + 1, ' '), "is too large to be a sidecar"},
    };
    writeFile(sidecarPath(saved), valid);
    // Proves the base text is accepted, so the refusals below come from the changes made to it.
    ASSERT_TRUE(readSidecar(saved).origin) << readSidecar(saved).problem;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(sidecarPath(saved), c.content);
        const SidecarReading reading = readSidecar(saved);
        EXPECT_FALSE(reading.origin);
        EXPECT_EQ(reading.problem, sidecarPath(saved) + " " + c.reason);
    }
    // A folder in its place can be neither read nor replaced.
    fs::remove(sidecarPath(saved));
    // The file has to be removed first, since a directory cannot be created where a file of that
    // name stands.
    fs::create_directory(sidecarPath(saved));
    EXPECT_NE(readSidecar(saved).problem, "");
    EXPECT_FALSE(readSidecar(saved).origin);
    EXPECT_NE(writeSidecar(saved, brioOrigin()), std::nullopt);
}

}  // namespace
}  // namespace orvanta
