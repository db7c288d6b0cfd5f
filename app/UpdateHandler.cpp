// "Update": wait for a bootloader, choose and check a file, flash it.
#include <cstdio>
#include <optional>
#include <string>

#include "app/MainWindow.h"
#include "app/RequestDispatcher.h"
#include "app/ToolServices.h"
#include "devices/DeviceCatalogue.h"
#include "devices/Pause.h"

namespace orvanta {

bool RequestDispatcher::refuseFirmwareFile(const char* path) {
    // Nothing is written unless the whole file loads and fits the kind's flash.
    const int failed = services_.flashDriver.checkFirmwareFile(path);
    if (failed == FlashDriver::kFilePasses) {
        return false;
    }
    window_.setStatus("Invalid firmware file (" + std::to_string(failed) + ")");
    window_.hideProgress();
    return true;
}

void RequestDispatcher::updateFirmware() {
    FlashDriver& driver = services_.flashDriver;
    window_.showBusyProgress();
    // Before the prompt: a HalfKay bootloader attached already is not the one this reset
    // starts, and the write must find the bootloader found, and no newcomer, again.
    const UpdateBaseline baseline = driver.recordBaseline();
    // "Take SD card out and press Reset button." would be the prompt for instruments whose
    // memory card must come out first; no known kind needs it.
    window_.setStatus("Press reset button.");

    // Counts only the pauses: a check that waits for a silent device adds nothing.
    std::optional<FoundBootloader> found;
    const int waitLimitMs = driver.options.bootloaderWaitMs;
    for (int elapsedMs = 0; elapsedMs < waitLimitMs; elapsedMs += kBootloaderCheckPauseMs) {
        FoundBootloader candidate;
        const FlashDriver::BootloaderCheck check = driver.checkBootloader(baseline, candidate);
        if (check == FlashDriver::BootloaderCheck::SeveralHalfKay) {
            window_.setStatus("Update failed (several bootloaders attached)");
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
        pause_.pauseMs(kBootloaderCheckPauseMs);
    }
    if (!found) {
        window_.setStatus("Update failed (timeout exceeded)");
        window_.hideProgress();
        return;
    }

    window_.setStatus("Select firmware file");
    if (!window_.chooseFirmwareFile(driver.firmwarePath)) {
        window_.hideProgress();
        window_.setStatus("");
        return;
    }
    const char* path = driver.firmwarePath.c_str();
    if (refuseFirmwareFile(path)) {
        return;
    }
    // The dialog may have stayed open long: the instrument unplugged, another reset meanwhile.
    if (!driver.confirmBootloader(*found)) {
        window_.setStatus("Update failed (bootloader changed)");
        window_.hideProgress();
        return;
    }

    window_.resetProgress();
    window_.setStatus("Updating in progress...");
    const int result = driver.flashFirmware(*found);
    if (result == FlashDriver::kInterrupted) {
        window_.setStatus("Update interrupted");
        return;
    }
    if (result >= KbootClient::kVerifyCommandFailedBase + 1 &&
        result <= KbootClient::kVerifyMismatch) {
        // Only a front end that asks for the read-back gets here; no Reset was sent.
        char address[16];
        std::snprintf(address, sizeof address, "0x%05X", driver.verifyFailureAddress());
        window_.setStatus("Verify failed at " + std::string(address) + " (" +
                          std::to_string(result) + ")");
        return;
    }
    if (result != FlashDriver::kSuccess) {
        // The bar stays where the writers left it.
        window_.setStatus("Update failed (" + std::to_string(result) + ")");
        return;
    }
    window_.setStatus("Updated successfully");
    window_.hideProgress();
}

}  // namespace orvanta
