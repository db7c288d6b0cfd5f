// The replace-on-success writer where the save's handler cannot reach: names of the longest
// length, hard links, folders without write access, targets that are no regular file.
#include "files/ReplacingFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/presets/PresetTestKit.h"
#include "tests/support/Unprivileged.h"

namespace orvanta::files {
namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t> kNew = {'n', 'e', 'w'};

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReplacingFile, ANameOf255BytesGetsATemporaryNameOfFixedLength) {
    testing::ScratchFolder folder;
    const std::string target = folder.path(std::string(255, 'x'));
    std::ofstream(target) << "old";
    ReplacingFile file;
    ASSERT_TRUE(file.create(target));
    ASSERT_TRUE(file.append(kNew));
    const std::vector<std::string> during = folder.names();
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during.front().size(), ReplacingFile::kTemporaryNameLength);
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(contentOf(target), "new");
    EXPECT_EQ(folder.names().size(), 1u);
}

TEST(ReplacingFile, OtherHardLinksKeepTheEarlierContent) {
    testing::ScratchFolder folder;
    std::ofstream(folder.path("saved")) << "old";
    fs::create_hard_link(folder.path("saved"), folder.path("other"));
    ReplacingFile file;
    ASSERT_TRUE(file.create(folder.path("saved")));
    ASSERT_TRUE(file.append(kNew));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(contentOf(folder.path("saved")), "new");
    EXPECT_EQ(contentOf(folder.path("other")), "old");
}

TEST(ReplacingFile, AFolderWithoutWriteAccessRefusesEvenAWritableFile) {
    // Where that user can reach the folder, so that the write access is what refuses.
    const testing::SharedFolder scratch;
    if (const auto why = scratch.unreachable(); why && ::geteuid() == 0) {
        GTEST_SKIP() << "another user cannot reach the folder: " << *why;
    }
    const fs::path folder = scratch / "locked";
    fs::create_directory(folder);
    std::ofstream(folder / "saved") << "old";
    fs::permissions(folder / "saved", fs::perms::all);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const std::string created = testing::asUnprivilegedUser([&] {
        ReplacingFile file;
        return std::string(file.create((folder / "saved").string()) ? "created" : "refused");
    });
    EXPECT_EQ(created, "refused");
    EXPECT_EQ(contentOf((folder / "saved").string()), "old");
    fs::permissions(folder, fs::perms::all);
}

TEST(ReplacingFile, ATargetThatIsNoRegularFileIsRefusedAtOnce) {
    testing::ScratchFolder folder;
    ASSERT_EQ(::mkfifo(folder.path("fifo").c_str(), 0666), 0);
    fs::create_directory(folder.path("folder"));
    for (const char* name : {"fifo", "folder"}) {
        SCOPED_TRACE(name);
        ReplacingFile file;
        EXPECT_FALSE(file.create(folder.path(name)));
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"fifo", "folder"}));
}

}  // namespace
}  // namespace orvanta::files
