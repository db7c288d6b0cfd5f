// "Update": wait for a bootloader, choose and check a file, flash it.
#include <optional>

#include "app/BackupOperation.h"
#include "app/FailureExplanations.h"
#include "app/MainWindow.h"
#include "app/RequestDispatcher.h"
#include "app/SelectedClaim.h"
#include "app/ToolServices.h"
#include "devices/DeviceCatalogue.h"
#include "devices/Pause.h"

namespace orvanta {
namespace {

// The found bootloader as it was enumerated, with its port where the system tells it.
HidDeviceInfo placeOf(const FoundBootloader& found) {
    for (const HidDeviceInfo& device : found.halfKayAtCheck) {
        if (device.path == found.path && device.serialNumber == found.serialNumber) {
            return device;
        }
    }
    HidDeviceInfo device;
    device.path = found.path;
    device.serialNumber = found.serialNumber;
    return device;
}

}  // namespace

bool RequestDispatcher::refuseFirmwareFile(const char* path, std::string bootloaderMayBe) {
    // Nothing is written unless the whole file loads and fits the kind's flash.
    const int failed = services_.flashDriver.checkFirmwareFile(path);
    if (failed == FlashDriver::kFilePasses) {
        return false;
    }
    HandlerOutcome refused{HandlerTask::Update, Fault::FileRefused, failed, std::nullopt};
    refused.bootloaderMayBe = std::move(bootloaderMayBe);
    window_.endWith(refused);
    window_.hideProgress();
    return true;
}

void RequestDispatcher::updateFirmware() {
    FlashDriver& driver = services_.flashDriver;
    // A check made before this update (the command line's, ahead of the reset prompt) stands
    // for its own; the next update reads its file anew.
    const struct CheckedFileForgotten {
        FlashDriver& driver;
        ~CheckedFileForgotten() { driver.forgetCheckedFile(); }
    } forget{driver};
    // Held through the reset, the bootloader's work and the return to the firmware.
    const ClaimScope held(services_.claims);
    if (const auto refused =
            claimSelectedInstrument(HandlerTask::Update, driver.options.halfKaySerial, catalogue_,
                                    services_.link, services_.claims)) {
        window_.endWith(*refused);
        return;
    }
    if (const std::string folder = backUpBeforeUpdateFolder(); !folder.empty()) {
        BackupRequest request;
        request.parentFolder = folder;
        request.serial = driver.options.halfKaySerial;
        request.bootloaderWaitMs = driver.options.bootloaderWaitMs;
        if (!BackupOperation(catalogue_, window_, services_, pause_).run(request).saved) {
            window_.endWith({HandlerTask::Update, Fault::BackupFailed});
            return;
        }
    }
    window_.showBusyProgress();
    // Before the prompt: a HalfKay bootloader attached already is not the one this reset
    // starts, and the write must find the bootloader found, and no newcomer, again.
    const UpdateBaseline baseline = driver.recordBaseline();
    // "Take SD card out and press Reset button." would be the prompt for instruments whose
    // memory card must come out first; no known kind needs it.
    window_.askUserToAct("Press reset button.");

    // Counts only the pauses: a check that waits for a silent device adds nothing.
    std::optional<FoundBootloader> found;
    bool cancelled = false;
    bootloaderWaitCancel_.clear();
    window_.offerCancel(true);
    const int waitLimitMs = driver.options.bootloaderWaitMs;
    for (int elapsedMs = 0; elapsedMs < waitLimitMs; elapsedMs += kBootloaderCheckPauseMs) {
        if (bootloaderWaitCancel_.requested()) {
            cancelled = true;
            break;
        }
        FoundBootloader candidate;
        const FlashDriver::BootloaderCheck check = driver.checkBootloader(baseline, candidate);
        if (check == FlashDriver::BootloaderCheck::SeveralHalfKay) {
            window_.offerCancel(false);
            window_.endWith({HandlerTask::Update, Fault::SeveralBootloaders});
            window_.hideProgress();
            return;
        }
        if (check == FlashDriver::BootloaderCheck::Found) {
            found = std::move(candidate);
            break;
        }
        // The window's wait ends on a pause; a shorter one asked for (a single check) does not.
        if (waitLimitMs < kBootloaderCheckPauseMs) {
            break;
        }
        if (pause_.pauseUnlessCancelled(kBootloaderCheckPauseMs, bootloaderWaitCancel_)) {
            cancelled = true;
            break;
        }
    }
    window_.offerCancel(false);
    if (cancelled) {
        window_.endWith({HandlerTask::Update, Fault::WaitCancelled});
        window_.hideProgress();
        return;
    }
    if (!found) {
        window_.endWith({HandlerTask::Update, Fault::NoBootloader});
        window_.hideProgress();
        return;
    }

    // Every HalfKay bootloader looks alike: only the port where the tool saw an instrument go
    // into it tells whose it is.
    const HidDeviceInfo place = placeOf(*found);
    const bool halfKay = found->protocol == BootloaderFamily::HalfKay;
    std::string dialogTitle;
    std::string bootloaderMayBe;
    if (halfKay && !found->kindUnconfirmed) {
        bootloaderKinds_.remember(place, catalogue_.selectedIndex());
    } else if (halfKay) {
        const std::optional<uint32_t> known = bootloaderKinds_.kindOf(place);
        if (known && *known != catalogue_.selectedIndex()) {
            HandlerOutcome refused{HandlerTask::Update, Fault::OtherKindsBootloader};
            refused.instrument = catalogue_.kindAt(*known).displayName;
            window_.endWith(refused);
            window_.hideProgress();
            return;
        }
        if (!known) {
            dialogTitle = firmwareDialogTitle(catalogue_.selectedKind().displayName);
            bootloaderMayBe = otherHalfKayKinds(catalogue_);
        }
    }

    window_.setStatus("Select firmware file");
    if (!window_.chooseFirmwareFile(driver.firmwarePath, dialogTitle)) {
        window_.hideProgress();
        window_.endWith({HandlerTask::Update, Fault::Cancelled});
        return;
    }
    const char* path = driver.firmwarePath.c_str();
    if (refuseFirmwareFile(path, bootloaderMayBe)) {
        return;
    }
    // The dialog may have stayed open long: the instrument unplugged, another reset meanwhile.
    if (!driver.confirmBootloader(*found)) {
        window_.endWith({HandlerTask::Update, Fault::BootloaderChanged});
        window_.hideProgress();
        return;
    }

    window_.resetProgress();
    window_.transferStarted(TransferKind::ChangesInstrument);
    window_.setStatus("Updating in progress...");
    const int result = driver.flashFirmware(*found);
    window_.transferEnded();
    if (result == FlashDriver::kInterrupted) {
        window_.endWith({HandlerTask::Update, Fault::Interrupted});
        return;
    }
    if (result >= KbootClient::kVerifyCommandFailedBase + 1 &&
        result <= KbootClient::kVerifyMismatch) {
        // Only a front end that asks for the read-back gets here; no Reset was sent.
        window_.endWith({HandlerTask::Update, Fault::Code, result, driver.verifyFailureAddress()});
        return;
    }
    if (result != FlashDriver::kSuccess) {
        // The bar stays where the writers left it.
        window_.endWith({HandlerTask::Update, Fault::Code, result, std::nullopt});
        return;
    }
    if (halfKay) {
        // It starts its firmware: whatever waits there next is not known.
        bootloaderKinds_.forget(place);
    }
    window_.endWith({HandlerTask::Update, Fault::None});
    window_.hideProgress();
}

}  // namespace orvanta
