#include "app/StatusExplanation.h"

#include "app/FailureExplanations.h"
#include "devices/DeviceCatalogue.h"
#include "presets/PresetFiles.h"

namespace orvanta {
namespace {

Direction directionOf(HandlerTask task) {
    switch (task) {
        case HandlerTask::SavePresets:
        case HandlerTask::SaveBankB:
            return Direction::Save;
        case HandlerTask::LoadPresets:
        case HandlerTask::LoadBankB:
        case HandlerTask::LoadWavetables:
            return Direction::Load;
        default:
            return Direction::Any;
    }
}

std::string reasonText(const UnopenedInstrument& instrument) {
    switch (instrument.reason) {
        case UnopenedReason::NoPermission:
            return "this user may not open it";
        case UnopenedReason::HeldOpen:
            return "the system refused to open it: another program may hold it";
    }
    return {};
}

// What makes an instrument refused for this reason usable.
const char* fixFor(UnopenedReason reason) {
    switch (reason) {
        case UnopenedReason::NoPermission:
#ifdef _WIN32
            return "Close the program that keeps it from this user, or log in as the user who "
                   "may use it, then click Find Devices again.";
#else
            return "The udev rule 70-orvanta.rules gives access to the user logged in at this "
                   "machine's seat, not to a login over ssh or from another console: install it "
                   "(see /usr/share/doc/orvanta-tool/docs/install.md), unplug the instrument and "
                   "plug it in again, then click Find Devices again.";
#endif
        case UnopenedReason::HeldOpen:
            return "Close the other program that holds it open, then click Find Devices again.";
    }
    return "";
}

}  // namespace

std::string unopenedExplanation(const std::vector<UnopenedInstrument>& unopened) {
    if (unopened.empty()) {
        return {};
    }
    std::string text = "Found, but not opened: ";
    for (std::size_t i = 0; i < unopened.size(); ++i) {
        text += (i == 0 ? "" : "; ") + unopened[i].name + " (" + reasonText(unopened[i]) + ")";
    }
    text += ".";
    // Each fix once, in the order of the reasons.
    for (UnopenedReason reason : {UnopenedReason::NoPermission, UnopenedReason::HeldOpen}) {
        for (const UnopenedInstrument& instrument : unopened) {
            if (instrument.reason == reason) {
                text += std::string(" ") + fixFor(reason);
                break;
            }
        }
    }
    return text;
}

std::string statusExplanation(const HandlerOutcome& outcome, const DeviceCatalogue& catalogue,
                              const std::string& chosenFile) {
    if (!outcome.unopened.empty()) {
        return unopenedExplanation(outcome.unopened);
    }
    // Only failures are explained; a success must not touch the chosen file again.
    if (outcome.succeeded()) {
        return {};
    }
    const DeviceKind& kind = catalogue.selectedKind();
    const Direction direction = directionOf(outcome.task);
    FailureContext context;
    context.kind = kind.displayName;
    context.key = kind.key;
    context.file = chosenFile;
    context.fileSize = chosenFile.empty() ? -1 : PresetFiles::fileLength(chosenFile.c_str());
    context.expectedSize = outcome.task == HandlerTask::LoadWavetables
                               ? PresetFiles::kWavetableFileSize
                               : PresetFiles::presetFileSizeFor(catalogue);
    return explainFailure(outcome, direction, context, Reader::Window).value_or("");
}

std::string resetPromptExplanation(const DeviceKind& kind) {
    return std::string("The ") + kind.displayName +
           " must start its bootloader for this: press the reset button on the instrument now. "
           "The operation goes on by itself once the bootloader answers; without an answer "
           "within the wait it ends with \"timeout exceeded\".";
}

}  // namespace orvanta
