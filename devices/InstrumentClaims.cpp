#include "devices/InstrumentClaims.h"

#include "devices/ClaimNames.h"
#include "devices/Pause.h"

namespace orvanta {

std::optional<ClaimRefusal> InstrumentClaims::take(std::string_view kindKey,
                                                   const HidDeviceInfo& device) {
    const std::vector<std::string> names = claimNamesOf(kindKey, device);
    // A step of an operation that holds the instrument already (a backup before an update)
    // keeps the claim as it is: letting go for a moment would let another program in.
    if (device_ && names == names_ && backend_.claimSite().folder == site_.folder) {
        return std::nullopt;
    }
    release();
    site_ = backend_.claimSite();
    if (site_.folder.empty()) {
        return std::nullopt;
    }
    // Always in the sorted order of claimNamesOf, and all or none: two programs after
    // overlapping names meet on the first one they share, so neither keeps one name while it
    // waits for another.
    for (int waitedMs = 0;; waitedMs += kRetryPauseMs) {
        std::optional<ClaimRefusal> refusal;
        for (const std::string& name : names) {
            ClaimLockAttempt attempt = ClaimLock::take(site_.folder, name);
            if (attempt.result == ClaimLockResult::InUse) {
                refusal = ClaimRefusal{attempt.ownerPid};
                break;
            }
            if (attempt.lock) {
                held_.push_back(std::move(attempt.lock));
            }
        }
        if (!refusal) {
            device_ = device;
            names_ = names;
            if (site_.watcher != nullptr) {
                site_.watcher->claimed(device);
            }
            return std::nullopt;
        }
        held_.clear();
        if (waitedMs >= waitMs) {
            return refusal;
        }
        pause_.pauseMs(kRetryPauseMs);
    }
}

void InstrumentClaims::release() {
    if (device_ && site_.watcher != nullptr) {
        site_.watcher->releasing(*device_);
    }
    device_.reset();
    names_.clear();
    held_.clear();
}

}  // namespace orvanta
