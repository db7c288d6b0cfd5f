#pragma once
// The claim an operation holds on the instrument it works with, from before its first report
// to after its last, so that no other program (another run, the window, another user's) talks
// to it meanwhile. Named by what survives the reset (ClaimNames.h); another instrument, even of
// the same kind, is never blocked. Worker thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/ClaimLock.h"
#include "devices/HidBackend.h"

namespace orvanta {

class Pause;

// Why a claim was refused: another program holds one of its names.
struct ClaimRefusal {
    std::optional<long> ownerPid;  // where that program wrote it
};

class InstrumentClaims {
  public:
    static constexpr int kRetryPauseMs = 250;

    InstrumentClaims(HidBackend& backend, Pause& pause) : backend_(backend), pause_(pause) {}
    ~InstrumentClaims() { release(); }
    InstrumentClaims(const InstrumentClaims&) = delete;
    InstrumentClaims& operator=(const InstrumentClaims&) = delete;

    // How long a claim held by another program is waited for (--wait), in counted pauses; 0:
    // refused at once, as the window does.
    int waitMs = 0;

    // Claims every name of the device, or none: nothing when they are held now (or nothing is
    // claimed on this backend), the refusal when another program holds one past waitMs. A
    // lock file that cannot be used at all does not stop the operation.
    std::optional<ClaimRefusal> take(std::string_view kindKey, const HidDeviceInfo& device);
    // Lets the instrument go; nothing when none is held.
    void release();
    // Whether a claim is held now.
    bool holds() const { return device_.has_value(); }

  private:
    HidBackend& backend_;
    Pause& pause_;
    ClaimSite site_;
    std::optional<HidDeviceInfo> device_;
    std::vector<std::string> names_;  // of device_
    std::vector<std::unique_ptr<ClaimLock>> held_;
};

// Holds the claims taken until the end of a scope. One opened while a claim is held already
// (an operation run as a step of another, a backup before an update) leaves it to the outer.
class ClaimScope {
  public:
    explicit ClaimScope(InstrumentClaims& claims) : claims_(claims), outer_(claims.holds()) {}
    ~ClaimScope() {
        if (!outer_) {
            claims_.release();
        }
    }
    ClaimScope(const ClaimScope&) = delete;
    ClaimScope& operator=(const ClaimScope&) = delete;

  private:
    InstrumentClaims& claims_;
    const bool outer_;
};

}  // namespace orvanta
