// The replace-on-success writer where the save's handler cannot reach: names of the longest
// length, hard links, folders without write access, targets that are no regular file, links
// in shared folders, and what is swapped in for the target while it is written.
#include "files/ReplacingFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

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

TEST(ReplacingFile, WhatIsSwappedInForTheTargetDuringTheWriteStays) {
    struct Swap {
        const char* what;
        void (*swapIn)(const fs::path& target);
    } swaps[] = {
        {"fifo", [](const fs::path& target) { ASSERT_EQ(::mkfifo(target.c_str(), 0666), 0); }},
        {"link", [](const fs::path& target) { fs::create_symlink("elsewhere", target); }},
    };
    for (const Swap& swap : swaps) {
        SCOPED_TRACE(swap.what);
        testing::ScratchFolder folder;
        const fs::path target = folder.path("saved");
        std::ofstream(target) << "old";
        ReplacingFile file;
        ASSERT_TRUE(file.create(target.string()));
        ASSERT_TRUE(file.append(kNew));
        fs::remove(target);
        swap.swapIn(target);
        EXPECT_FALSE(file.commit());
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(target)));
        EXPECT_EQ(folder.names(), std::vector<std::string>{"saved"}) << "no temporary file";
    }
}

void giveTo(const fs::path& path, uid_t owner) {
    if (::lchown(path.c_str(), owner, owner) != 0) {
        throw std::runtime_error("cannot give " + path.string() + " away");
    }
}

// A link named like the target, in a folder of its own, pointing at a file elsewhere.
struct LinkRule {
    const char* what;
    fs::perms folderMode;
    bool folderOfTheOther;  // the folder belongs to the link's owner
    bool linkOfTheOther;    // else the link is this process's own
    bool followed;          // else refused, as fs.protected_symlinks refuses it
};

// fs.protected_symlinks holds for root too, so these run as root, which can give links away.
TEST(ReplacingFile, FollowsALinkWhereTheSystemWould) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, which may give links to another user";
    }
    const fs::perms sticky = fs::perms::all | fs::perms::sticky_bit;
    const fs::perms stickyNotShared = sticky & ~(fs::perms::others_write | fs::perms::group_write);
    const LinkRule rules[] = {
        {.what = "another user's link in a sticky shared folder",
         .folderMode = sticky,
         .folderOfTheOther = false,
         .linkOfTheOther = true,
         .followed = false},
        {.what = "own link in a sticky shared folder",
         .folderMode = sticky,
         .folderOfTheOther = false,
         .linkOfTheOther = false,
         .followed = true},
        {.what = "the folder owner's link in its sticky shared folder",
         .folderMode = sticky,
         .folderOfTheOther = true,
         .linkOfTheOther = true,
         .followed = true},
        {.what = "another user's link in a shared folder without sticky bit",
         .folderMode = fs::perms::all,
         .folderOfTheOther = false,
         .linkOfTheOther = true,
         .followed = true},
        {.what = "another user's link in a sticky folder others may not write",
         .folderMode = stickyNotShared,
         .folderOfTheOther = false,
         .linkOfTheOther = true,
         .followed = true},
    };
    for (const LinkRule& rule : rules) {
        SCOPED_TRACE(rule.what);
        testing::ScratchFolder scratch;
        const fs::path shared = scratch.path("shared");
        fs::create_directory(shared);
        fs::create_directory(scratch.path("real"));
        const fs::path real = scratch.path("real/file");
        std::ofstream(real) << "old";
        fs::create_symlink(real, shared / "saved");
        if (rule.linkOfTheOther) {
            giveTo(shared / "saved", testing::kUnprivilegedId);
        }
        if (rule.folderOfTheOther) {
            giveTo(shared, testing::kUnprivilegedId);
        }
        fs::permissions(shared, rule.folderMode);

        ReplacingFile file;
        const bool created = file.create((shared / "saved").string());
        EXPECT_EQ(created, rule.followed);
        if (created) {
            ASSERT_TRUE(file.append(kNew));
            ASSERT_TRUE(file.commit());
        }
        EXPECT_EQ(contentOf(real.string()), rule.followed ? "new" : "old");
        EXPECT_TRUE(fs::is_symlink(shared / "saved")) << "the link stays";
    }
}

// Only the file's owner may rename over it in a sticky folder, whatever its mode says; the
// save is refused before anything is written instead of at the rename.
TEST(ReplacingFile, AnotherUsersFileInAStickyFolderIsRefusedAtOnce) {
    const testing::SharedFolder scratch;
    if (const auto why = scratch.unreachable(); why && ::geteuid() == 0) {
        GTEST_SKIP() << "another user cannot reach the folder: " << *why;
    }
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to own the file that another user then saves over";
    }
    const fs::path folder = scratch / "sticky";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
    std::ofstream(folder / "saved") << "old";
    fs::permissions(folder / "saved", fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read | fs::perms::group_write |
                                          fs::perms::others_read | fs::perms::others_write);
    const std::string created = testing::asUnprivilegedUser([&] {
        ReplacingFile file;
        return std::string(file.create((folder / "saved").string()) ? "created" : "refused");
    });
    EXPECT_EQ(created, "refused");
    EXPECT_EQ(contentOf((folder / "saved").string()), "old");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"saved"});
}

// chattr +a or -a; false where the file system or this user cannot.
bool setAppendOnly(const fs::path& folder, bool on) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// An append-only folder takes new files but no rename or removal: refused before anything is
// written; one that becomes so during the write keeps the earlier file and names the
// temporary file it could not remove.
TEST(ReplacingFile, AnAppendOnlyFolderKeepsTheEarlierFileAndNamesWhatItCannotRemove) {
    testing::ScratchFolder scratch;
    const fs::path folder = scratch.path("append-only");
    fs::create_directory(folder);
    std::ofstream(folder / "saved") << "old";
    if (!setAppendOnly(folder, true)) {
        GTEST_SKIP() << "the file system or this user cannot make a folder append-only";
    }
    ReplacingFile refused;
    EXPECT_FALSE(refused.create((folder / "saved").string()));
    ASSERT_TRUE(setAppendOnly(folder, false));

    ReplacingFile file;
    ASSERT_TRUE(file.create((folder / "saved").string()));
    ASSERT_TRUE(file.append(kNew));
    ASSERT_TRUE(setAppendOnly(folder, true));
    EXPECT_FALSE(file.commit());
    EXPECT_TRUE(file.renameRefused());
    ASSERT_TRUE(setAppendOnly(folder, false));
    EXPECT_EQ(contentOf((folder / "saved").string()), "old");
    ASSERT_FALSE(file.leftover().empty());
    EXPECT_TRUE(fs::exists(file.leftover()));
    EXPECT_EQ(fs::path(file.leftover()).parent_path(), folder);
}

}  // namespace
}  // namespace orvanta::files
