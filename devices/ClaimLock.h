#pragma once
// One claim name's lock file, held locked by an open handle: the lock ends with the handle,
// and so with its process however it ends (kill -9 too), leaving nothing to clean up. The
// holder writes its process id into the file, so that a program refused can name it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace orvanta {

class ClaimLock;

enum class ClaimLockResult {
    Taken,     // lock holds it
    InUse,     // another handle holds it
    Unusable,  // the file cannot be opened or locked (problem says why)
};

struct ClaimLockAttempt {
    ClaimLockResult result = ClaimLockResult::Unusable;
    std::unique_ptr<ClaimLock> lock;
    std::optional<long> ownerPid;  // with InUse, when the holder wrote it
    std::string problem;
};

class ClaimLock {
  public:
    // The file is folder/claimFileName(name), created where missing, never through a link,
    // and left open to every user of the machine, who may claim the same instrument.
    static ClaimLockAttempt take(const std::string& folder, const std::string& name);

    ~ClaimLock();
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

  private:
    explicit ClaimLock(intptr_t handle) : handle_(handle) {}
    intptr_t handle_;
};

// Where the claims on real instruments live, made where missing: one folder for every program
// and user of the machine (/run/lock on Linux, else /tmp; %ProgramData%\Orvanta Tool\claims on
// Windows).
std::string machineClaimFolder();

}  // namespace orvanta
