/*
 * Carries out one reset, erase, read or verify on the selected instrument. run checks the offer,
 * takes the claim and refuses a bad file or range before the instrument is disturbed; then it
 * finds the bootloader, asking for the reset button if need be, and works through the protocol
 * found. The helpers tell the window of a failure themselves, while success is announced in run
 * alone. Only a reset, or a read into flashInto, makes the instrument leave its bootloader
 * afterwards.
 */
#include "app/BenchOperations.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/KindOffers.h"
#include "app/MainWindow.h"
#include "app/SelectedClaim.h"
#include "app/ToolServices.h"
#include "devices/DeviceCatalogue.h"
#include "files/ReplacingFile.h"
#include "firmware/FirmwareFileCheck.h"
#include "firmware/IntelHexWriter.h"

namespace orvanta {
namespace {

const char* progressText(HandlerTask command) {
    switch (command) {
        case HandlerTask::Reset:
            return "Resetting...";
        case HandlerTask::Erase:
            return "Erasing in progress...";
        case HandlerTask::Read:
            return "Reading in progress...";
        case HandlerTask::Verify:
            return "Verifying in progress...";
        default:
            return "";
    }
}

}  // namespace

// A task added here also needs its text in progressText and its branch in the switch of run.
bool isBenchTask(HandlerTask task) {
    return task == HandlerTask::Reset || task == HandlerTask::Erase || task == HandlerTask::Read ||
           task == HandlerTask::Verify;
}

BenchOperations::BenchOperations(const DeviceCatalogue& catalogue, MainWindow& window,
                                 ToolServices& services, Pause& pause)
    : catalogue_(catalogue), window_(window), services_(services), pause_(pause) {}

// Tells the window and hands back the outcome, so that a caller can report and leave in one
// return.
BenchOutcome BenchOperations::fail(const BenchRequest& request, Fault fault) {
    window_.endWith({request.command, fault});
    return BenchOutcome::Failed;
}

BenchOutcome BenchOperations::fail(const BenchRequest& request, int code) {
    window_.endWith({request.command, Fault::Code, code, std::nullopt});
    return BenchOutcome::Failed;
}

// Success passes without a word to the window: run announces it once the transfer has ended.
BenchOutcome BenchOperations::ended(const BenchRequest& request, int code) {
    return code == Bootloader::kSuccess ? BenchOutcome::Done : fail(request, code);
}

SearchResult BenchOperations::waitForBootloader(const BenchRequest& request,
                                                FoundBootloader& found) {
    KindBootloaders& bootloaders = services_.bootloaders;
    // Update's rule: what is attached now is the baseline a bootloader is told apart from.
    const UpdateBaseline baseline = bootloaders.recordBaseline();
    // The first look comes before the prompt, so an instrument already in its bootloader needs no
    // button press. Any result but NotYet ends the search at once, Several included.
    SearchResult result = bootloaders.find(baseline, request.serial, found);
    if (result != SearchResult::NotYet) {
        return result;
    }
    // Running: its firmware has to give way to the bootloader.
    window_.askUserToAct("Press reset button.");
    // The checks of "Update", less the pause after the last one.
    constexpr int kPauseMs = UpdateOptions::kBootloaderCheckPauseMs;
    // The count starts at one pause because one check is already done. With a wait of three pauses
    // the loop checks after the first and after the second, which makes three checks in all; a
    // wait of one pause or less leaves only the check before the prompt.
    for (int elapsedMs = kPauseMs; elapsedMs < request.bootloaderWaitMs; elapsedMs += kPauseMs) {
        pause_.pauseMs(kPauseMs);
        result = bootloaders.find(baseline, request.serial, found);
        if (result != SearchResult::NotYet) {
            return result;
        }
    }
    return SearchResult::NotYet;
}

BenchOutcome BenchOperations::run(const BenchRequest& request) {
    const DeviceKind& kind = catalogue_.selectedKind();
    if (kindOffers(kind, request.command) != Offer::Yes) {
        window_.endWith({request.command, Fault::NotOffered});
        return BenchOutcome::NotOffered;
    }
    // Held until run returns. BackupOperation calls run while it holds a claim of its own, so a
    // claim within a claim has to keep working.
    const ClaimScope held(services_.claims);
    if (const auto refused = claimSelectedInstrument(request.command, request.serial, catalogue_,
                                                     services_.link, services_.claims)) {
        window_.endWith(*refused);
        return BenchOutcome::Failed;
    }
    uint32_t verifyLength = 0;
    if (request.command == HandlerTask::Verify) {
        // A file that cannot be compared must not leave the instrument in its bootloader.
        const uint8_t* bytes = nullptr;
        const int32_t loaded = services_.hexReader.load(request.file.c_str(), bytes);
        if (firmwareFileFault(loaded, services_.hexReader, kind.flashSize) !=
            FirmwareFileFault::None) {
            window_.endWith(
                {HandlerTask::Verify, Fault::FileRefused, kFirmwareFileDoesNotFit, std::nullopt});
            return BenchOutcome::Failed;
        }
        // The length of flash that verify reads and compares with this same image; the other
        // commands ignore it.
        verifyLength = KbootClient::writeLength(services_.image);
    }
    if (request.command == HandlerTask::Read) {
        const uint64_t end =
            static_cast<uint64_t>(request.start) + request.length.value_or(kind.flashSize);
        if (end > kind.flashSize || (request.length && *request.length == 0)) {
            return fail(request, Fault::RangeBeyondFlash);
        }
    }

    window_.showBusyProgress();
    FoundBootloader found;
    const SearchResult search = waitForBootloader(request, found);
    if (search == SearchResult::Several) {
        window_.hideProgress();
        return fail(request, Fault::SeveralBootloaders);
    }
    if (search == SearchResult::NotYet) {
        window_.hideProgress();
        return fail(request, Fault::NoBootloader);
    }
    window_.resetProgress();
    // A reset moves no data; an erase changes the flash; a read and a verify only read it.
    const bool transfers = request.command != HandlerTask::Reset;
    if (transfers) {
        window_.transferStarted(request.command == HandlerTask::Erase
                                    ? TransferKind::ChangesInstrument
                                    : TransferKind::ReadsInstrument);
    }
    window_.setStatus(progressText(request.command));
    // The protocol the bootloader was found with picks the driver, not the command or the kind.
    Bootloader& bootloader = services_.bootloaders.of(found.protocol);
    BenchOutcome outcome = BenchOutcome::Failed;
    switch (request.command) {
        case HandlerTask::Reset:
            outcome = ended(request, bootloader.leave(found, kind));
            break;
        case HandlerTask::Erase:
            outcome = ended(request, bootloader.erase(found, kind.flashSize));
            break;
        case HandlerTask::Read:
            outcome = read(request, bootloader, found);
            break;
        case HandlerTask::Verify:
            outcome = verify(request, bootloader, found, verifyLength);
            break;
        default:
            break;
    }
    // Reached after a failed command too, so that each transferStarted above gets its end; the
    // condition must stay the same in both places.
    if (transfers) {
        window_.transferEnded();
    }
    // The method that met a failure has already told the window, so only success is announced
    // here. That keeps a failed command from being ended twice.
    if (outcome == BenchOutcome::Done) {
        window_.endWith({request.command, Fault::None});
        window_.hideProgress();
    }
    return outcome;
}

// Sorts a failed flash read for read and verify alike. An interruption gets a fault and an outcome
// of its own. A code above kVerifyCommandFailedBase, up to and including kVerifyMismatch, goes out
// with the address the bootloader failed at; other codes go out without one.
BenchOutcome BenchOperations::readFailure(const BenchRequest& request, const Bootloader& bootloader,
                                          int code) {
    if (code == Bootloader::kInterrupted) {
        window_.endWith({request.command, Fault::Interrupted});
        return BenchOutcome::Interrupted;
    }
    if (code > KbootClient::kVerifyCommandFailedBase && code <= KbootClient::kVerifyMismatch) {
        const uint32_t address = bootloader.failureAddress();
        window_.endWith({request.command, Fault::Code, code, address});
        return BenchOutcome::Failed;
    }
    return fail(request, code);
}

BenchOutcome BenchOperations::read(const BenchRequest& request, Bootloader& bootloader,
                                   const FoundBootloader& found) {
    const DeviceKind& kind = catalogue_.selectedKind();
    std::vector<uint8_t> bytes(request.length.value_or(kind.flashSize - request.start));
    const int code = bootloader.read(found, request.start, bytes);
    if (code != Bootloader::kSuccess) {
        return readFailure(request, bootloader, code);
    }
    // The bytes go to the first target that is set: flashInto, then into, then the named file. For
    // flashInto they are handed over before the bootloader is left, so the caller has them even
    // when leaving fails and the outcome is Failed.
    if (request.flashInto != nullptr) {
        *request.flashInto = std::move(bytes);
        const int left = bootloader.leave(found, kind);
        if (left != Bootloader::kSuccess) {
            // Read whole, but the instrument stays in its bootloader: say it as reset would.
            window_.endWith({HandlerTask::Reset, Fault::Code, left, std::nullopt});
            return BenchOutcome::Failed;
        }
        return BenchOutcome::Done;
    }
    if (request.into != nullptr) {
        // Raw bytes carry no address; the Intel HEX text is made with request.start, so it also
        // says where in the flash they belong.
        if (request.binary) {
            request.into->write(reinterpret_cast<const char*>(bytes.data()),
                                static_cast<std::streamsize>(bytes.size()));
        } else {
            *request.into << intelHexText(request.start, bytes);
        }
        // A stream keeps its error state, so this one test also catches a write that failed above.
        return request.into->flush() ? BenchOutcome::Done : fail(request, kUnwritableFile);
    }
    files::ReplacingFile file;
    // Once a step fails, written stays false and the steps after it are skipped. commit therefore
    // runs only when all the content was accepted, and any failure ends in discard.
    bool written = file.create(request.file);
    if (request.binary) {
        written = written && file.append(bytes);
    } else {
        const std::string text = intelHexText(request.start, bytes);
        written = written && file.append(std::span<const uint8_t>(
                                 reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    if (!written || !file.commit()) {
        file.discard();
        return fail(request, kUnwritableFile);
    }
    // Taken over only after a commit that succeeded.
    fileFolderForced_ = file.folderForced();
    return BenchOutcome::Done;
}

BenchOutcome BenchOperations::verify(const BenchRequest& request, Bootloader& bootloader,
                                     const FoundBootloader& found, uint32_t length) {
    std::vector<uint8_t> flash(length);
    // Reads from address 0, so that an index into flash is also an address in the instrument.
    const int code = bootloader.read(found, 0, flash);
    if (code != Bootloader::kSuccess) {
        return readFailure(request, bootloader, code);
    }
    const uint8_t* expected = services_.image.bytes.data();
    // mismatch is given no end for the second range, so the image must hold at least length bytes.
    // If the first difference is at index 0x1204, differs.first lies 0x1204 past the beginning,
    // and that offset is reported as the address. Later differences are not looked for.
    const auto differs = std::mismatch(flash.begin(), flash.end(), expected);
    if (differs.first != flash.end()) {
        const auto address = static_cast<uint32_t>(differs.first - flash.begin());
        window_.endWith({HandlerTask::Verify, Fault::Code, KbootClient::kVerifyMismatch, address});
        return BenchOutcome::Failed;
    }
    return BenchOutcome::Done;
}

}  // namespace orvanta
