// The claim's lock file names and the lock itself, in one process: two handles on one name
// behave as two programs do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devices/ClaimLock.h"
#include "devices/ClaimNames.h"
#include "devices/InstrumentClaims.h"
#include "tests/support/CountingPause.h"

#ifdef _WIN32
#include <process.h>
// The two platforms spell this call differently. The fixture puts the id in its folder name and
// the tests compare it with the owner a refused claim reports.
#define currentProcessId _getpid
#else
#include <unistd.h>
#define currentProcessId getpid
#endif

namespace orvanta {
namespace {

namespace fs = std::filesystem;

// Each claim name becomes one file name between "orvanta-tool." and ".lock". Letters, digits, '-'
// and inner dots stay as they are; the other bytes in the table turn into '%' and two upper-case
// hex digits, so '/' becomes %2F and cannot start a new folder.
TEST(ClaimNames, KeepOnlyPlainBytesSoThatNoNameLeavesTheFolder) {
    struct Case {
        const char* name;
        const char* file;
    };
    // The escape sign is escaped too: "100%" gives "100%25", which keeps it apart from a name that
    // holds an escape. Escaping goes byte by byte, so the two bytes C3 A9 give two escapes. The
    // name ".." has both dots escaped, although the dots in "../" stay. An empty name still yields
    // a file name.
    for (const Case& c : {
             Case{"brio-serial-A1", "orvanta-tool.brio-serial-A1.lock"},
             Case{"port-1-2.3", "orvanta-tool.port-1-2.3.lock"},
             Case{"brio-serial-../../etc", "orvanta-tool.brio-serial-..%2F..%2Fetc.lock"},
             Case{"brio-serial-a\\b:c", "orvanta-tool.brio-serial-a%5Cb%3Ac.lock"},
             Case{"brio-serial-100%", "orvanta-tool.brio-serial-100%25.lock"},
             Case{"brio-serial-\xC3\xA9 x", "orvanta-tool.brio-serial-%C3%A9%20x.lock"},
             Case{"..", "orvanta-tool.%2E%2E.lock"},
             Case{"", "orvanta-tool..lock"},
         }) {
        EXPECT_EQ(claimFileName(c.name), c.file) << c.name;
    }
}

// Serial and port each give a name, in that order, and the path serves only when both are empty.
// The port name carries no kind, so an instrument and its bootloader on port 1-2 meet at the same
// claim, "port-1-2".
TEST(ClaimNames, NameTheInstrumentBySerialAndPortElseByPath) {
    const auto device = [](const char* serial, const char* port) {
        HidDeviceInfo info;
        info.serialNumber = serial;
        info.port = port;
        // Set for every device, so that its absence from the first three results shows it is only
        // the fallback.
        info.path = "/dev/hidraw3";
        return info;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(claimNamesOf("brio", device("A1", "1-2")), (Names{"brio-serial-A1", "port-1-2"}));
    // A HalfKay bootloader: no serial number of its own, on its instrument's port.
    EXPECT_EQ(claimNamesOf("brio", device("", "1-2")), (Names{"port-1-2"}));
    // On a uhid device no port: the serial alone.
    EXPECT_EQ(claimNamesOf("loom", device("L7", "")), (Names{"loom-serial-L7"}));
    // The slashes stay in the claim name; claimFileName is what escapes them.
    EXPECT_EQ(claimNamesOf("loom", device("", "")), (Names{"loom-path-/dev/hidraw3"}));
}

class ClaimLockTest : public ::testing::Test {
  protected:
    // The process id keeps test processes that run at the same time out of each other's lock
    // files.
    ClaimLockTest()
        : folder_(fs::temp_directory_path() / ("claims-" + std::to_string(currentProcessId()))) {
        fs::create_directories(folder_);
    }
    // Locks held in locals of a test body end before the fixture does, so their files are let go
    // before the folder is removed.
    ~ClaimLockTest() override { fs::remove_all(folder_); }
    std::string folder() const { return folder_.string(); }

  private:
    fs::path folder_;
};

TEST_F(ClaimLockTest, ASecondHandleIsRefusedWithTheOwnerUntilTheFirstEnds) {
    ClaimLockAttempt first = ClaimLock::take(folder(), "brio-serial-A1");
    ASSERT_EQ(first.result, ClaimLockResult::Taken) << first.problem;

    const ClaimLockAttempt second = ClaimLock::take(folder(), "brio-serial-A1");
    EXPECT_EQ(second.result, ClaimLockResult::InUse);
    EXPECT_FALSE(second.lock);
    // Both handles belong to this process, so the owner reported is the test itself. The cast
    // evens out the platforms' different id types.
    EXPECT_EQ(second.ownerPid, static_cast<long>(currentProcessId()));
    // Another instrument is not blocked.
    EXPECT_EQ(ClaimLock::take(folder(), "brio-serial-A2").result, ClaimLockResult::Taken);

    // Ending the lock object is what frees the name; the attempt around it may live on.
    first.lock.reset();
    EXPECT_EQ(ClaimLock::take(folder(), "brio-serial-A1").result, ClaimLockResult::Taken);
}

#ifndef _WIN32
TEST_F(ClaimLockTest, ALinkInPlaceOfTheFileIsRefused) {
    // The link points at a file that does not exist, so an open that followed it and created its
    // target would leave "elsewhere" behind.
    fs::create_symlink(fs::path(folder()) / "elsewhere",
                       fs::path(folder()) / claimFileName("brio-serial-A1"));
    const ClaimLockAttempt attempt = ClaimLock::take(folder(), "brio-serial-A1");
    // Unusable, not InUse: nobody holds the name, so there is no owner to wait for.
    EXPECT_EQ(attempt.result, ClaimLockResult::Unusable);
    EXPECT_FALSE(fs::exists(fs::path(folder()) / "elsewhere"));
}
#endif

// A backend whose claims live in a folder of the test.
class FolderBackend final : public HidBackend {
  public:
    explicit FolderBackend(std::string folder) : folder_(std::move(folder)) {}
    std::vector<HidDeviceInfo> enumerate(uint16_t, uint16_t) override { return {}; }
    HidOpenAttempt tryOpenPath(const std::string&) override { return {}; }
    ClaimSite claimSite() override { return {folder_, nullptr}; }

  private:
    std::string folder_;
};

TEST_F(ClaimLockTest, AClaimTakesEveryNameOrNoneAndWaitsInCountedPauses) {
    FolderBackend backend(folder());
    testing::CountingPause pause;
    HidDeviceInfo brio;
    brio.serialNumber = "A1";
    brio.port = "1-2";
    // Another program holds the port only: the serial name is not kept either.
    ClaimLockAttempt port = ClaimLock::take(folder(), "port-1-2");
    ASSERT_EQ(port.result, ClaimLockResult::Taken);

    InstrumentClaims claims(backend, pause);
    // Bounds the wait for a held name; the count expected below is derived from it.
    claims.waitMs = 1000;
    const std::optional<ClaimRefusal> refused = claims.take("brio", brio);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->ownerPid, static_cast<long>(currentProcessId()));
    // The full wait is spent before the refusal: one pause for each kRetryPauseMs that fits into
    // 1000 ms.
    EXPECT_EQ(pause.count(), 1000 / InstrumentClaims::kRetryPauseMs);
    // The serial name is free again although only the port was held. This attempt is a temporary,
    // so its lock ends with the statement and does not block the next claim.
    EXPECT_EQ(ClaimLock::take(folder(), "brio-serial-A1").result, ClaimLockResult::Taken);

    // Let go during the wait: taken then.
    pause.onPause([&](int) { port.lock.reset(); });
    // The callback frees the port during a pause, so a later try gets both names. An empty result
    // means the claim was taken.
    EXPECT_FALSE(claims.take("brio", brio));
    // The test's own port lock is gone by now, so only the claim can be holding this name.
    EXPECT_EQ(ClaimLock::take(folder(), "port-1-2").result, ClaimLockResult::InUse);
    claims.release();
    EXPECT_EQ(ClaimLock::take(folder(), "port-1-2").result, ClaimLockResult::Taken);
}

}  // namespace
}  // namespace orvanta
