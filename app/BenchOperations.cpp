#include "app/BenchOperations.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/MainWindow.h"
#include "app/ToolServices.h"
#include "devices/DeviceCatalogue.h"
#include "files/ReplacingFile.h"
#include "firmware/FirmwareFileCheck.h"
#include "firmware/HalfKayFrames.h"
#include "firmware/IntelHexWriter.h"

namespace orvanta {
namespace {

const char* progressText(BenchCommand command) {
    switch (command) {
        case BenchCommand::Reset:
            return "Resetting...";
        case BenchCommand::Erase:
            return "Erasing in progress...";
        case BenchCommand::Read:
            return "Reading in progress...";
        case BenchCommand::Verify:
            return "Verifying in progress...";
    }
    return "";
}

// In the order of BenchCommand.
constexpr HandlerTask kBenchTasks[] = {HandlerTask::Reset, HandlerTask::Erase, HandlerTask::Read,
                                       HandlerTask::Verify};

HandlerTask benchTask(BenchCommand command) {
    return kBenchTasks[static_cast<int>(command)];
}

}  // namespace

bool benchCommandOffered(BenchCommand command, const DeviceKind& kind) {
    return DeviceCatalogue::offers(kind, command == BenchCommand::Reset
                                             ? KindOperation::FirmwareUpdate
                                             : KindOperation::KbootBench);
}

BenchOperations::BenchOperations(const DeviceCatalogue& catalogue, MainWindow& window,
                                 ToolServices& services, Pause& pause)
    : catalogue_(catalogue), window_(window), services_(services), pause_(pause) {}

BenchOutcome BenchOperations::fail(const BenchRequest& request, Fault fault) {
    window_.endWith({benchTask(request.command), fault});
    return BenchOutcome::Failed;
}

BenchOutcome BenchOperations::fail(const BenchRequest& request, int code) {
    window_.endWith({benchTask(request.command), Fault::Code, code, std::nullopt});
    return BenchOutcome::Failed;
}

std::string BenchOperations::halfKayPath(const std::string& serial) {
    for (const HidDeviceInfo& device : services_.link.enumerate(
             DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId)) {
        if (serial.empty() || device.serialNumber == serial) {
            return device.path;
        }
    }
    return {};
}

BenchOperations::Found BenchOperations::checkBootloader(const BenchRequest& request,
                                                        int ownBefore) {
    const DeviceKind& kind = catalogue_.selectedKind();
    DeviceLink& link = services_.link;
    if (kind.has(DeviceKind::FeatureHalfKay) && request.command == BenchCommand::Reset) {
        if (!request.serial.empty()) {
            // Every HalfKay bootloader shows the same ids; the serial tells ours.
            if (!halfKayPath(request.serial).empty()) {
                return Found::HalfKay;
            }
        } else {
            const int halfKays =
                link.count(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId);
            if (halfKays > 1) {
                return Found::SeveralHalfKay;
            }
            const int ownNow = link.count(kind.usbVendorId(), kind.usbProductId());
            if (halfKays == 1 && (ownBefore == 0 || ownNow < ownBefore)) {
                return Found::HalfKay;
            }
        }
    }
    if (kind.has(DeviceKind::FeatureKboot) &&
        services_.kboot.queryInfo(kind.usbVendorId(), kind.usbProductId())) {
        return Found::Kboot;
    }
    return Found::None;
}

BenchOperations::Found BenchOperations::waitForBootloader(const BenchRequest& request) {
    const DeviceKind& kind = catalogue_.selectedKind();
    const int ownBefore = services_.link.count(kind.usbVendorId(), kind.usbProductId());
    Found found = checkBootloader(request, ownBefore);
    if (found != Found::None) {
        return found;
    }
    // Running: its firmware has to give way to the bootloader.
    window_.askUserToAct("Press reset button.");
    // The checks of "Update", less the pause after the last one.
    for (int elapsedMs = kBootloaderCheckPauseMs; elapsedMs < request.bootloaderWaitMs;
         elapsedMs += kBootloaderCheckPauseMs) {
        pause_.pauseMs(kBootloaderCheckPauseMs);
        found = checkBootloader(request, ownBefore);
        if (found != Found::None) {
            return found;
        }
    }
    return Found::None;
}

BenchOutcome BenchOperations::run(const BenchRequest& request) {
    const DeviceKind& kind = catalogue_.selectedKind();
    if (!benchCommandOffered(request.command, kind)) {
        window_.endWith({benchTask(request.command), Fault::NotOffered});
        return BenchOutcome::NotOffered;
    }
    uint32_t verifyLength = 0;
    if (request.command == BenchCommand::Verify) {
        // A file that cannot be compared must not leave the instrument in its bootloader.
        const uint8_t* bytes = nullptr;
        const int32_t loaded = services_.hexReader.load(request.file.c_str(), bytes);
        if (firmwareFileFault(loaded, services_.hexReader, kind.flashSize) !=
            FirmwareFileFault::None) {
            window_.endWith(
                {HandlerTask::Verify, Fault::FileRefused, kFirmwareFileDoesNotFit, std::nullopt});
            return BenchOutcome::Failed;
        }
        verifyLength = KbootClient::writeLength(services_.image);
    }
    if (request.command == BenchCommand::Read) {
        const uint64_t end =
            static_cast<uint64_t>(request.start) + request.length.value_or(kind.flashSize);
        if (end > kind.flashSize || (request.length && *request.length == 0)) {
            return fail(request, Fault::RangeBeyondFlash);
        }
    }

    window_.showBusyProgress();
    const Found found = waitForBootloader(request);
    if (found == Found::SeveralHalfKay) {
        window_.hideProgress();
        return fail(request, Fault::SeveralBootloaders);
    }
    if (found == Found::None) {
        window_.hideProgress();
        return fail(request, Fault::NoBootloader);
    }
    window_.resetProgress();
    // A reset moves no data; an erase changes the flash; a read and a verify only read it.
    const bool transfers = request.command != BenchCommand::Reset;
    if (transfers) {
        window_.transferStarted(request.command == BenchCommand::Erase
                                    ? TransferKind::ChangesInstrument
                                    : TransferKind::ReadsInstrument);
    }
    window_.setStatus(progressText(request.command));
    BenchOutcome outcome = BenchOutcome::Failed;
    switch (request.command) {
        case BenchCommand::Reset:
            outcome = reset(request, found);
            break;
        case BenchCommand::Erase:
            outcome = erase(request);
            break;
        case BenchCommand::Read:
            outcome = read(request);
            break;
        case BenchCommand::Verify:
            outcome = verify(request, verifyLength);
            break;
    }
    if (transfers) {
        window_.transferEnded();
    }
    if (outcome == BenchOutcome::Done) {
        window_.endWith({benchTask(request.command), Fault::None});
        window_.hideProgress();
    }
    return outcome;
}

BenchOutcome BenchOperations::reset(const BenchRequest& request, Found found) {
    const DeviceKind& kind = catalogue_.selectedKind();
    if (found == Found::HalfKay) {
        DeviceLink& link = services_.link;
        const std::string path = halfKayPath(request.serial);
        if (path.empty() || !link.openPath(path)) {
            return fail(request, kHalfKayRebootFailed);
        }
        // The reboot frame is as long as the kind's data frames.
        std::vector<uint8_t> report(1 + halfkay::kHeaderLength + kind.blockSize, 0);
        halfkay::buildRebootFrame(std::span<uint8_t>(report).subspan(1));
        // As the first frame of a session it may wait as long as a first block.
        const int written = link.writeRaw(report.data(), static_cast<int>(report.size()),
                                          HalfKayWriter::kFirstBlockBudgetMs);
        link.close();
        return written > 0 ? BenchOutcome::Done : fail(request, kHalfKayRebootFailed);
    }
    const int code = services_.kboot.resetDevice(kind.usbVendorId(), kind.usbProductId());
    return code == KbootClient::kSuccess ? BenchOutcome::Done : fail(request, code);
}

BenchOutcome BenchOperations::erase(const BenchRequest& request) {
    const DeviceKind& kind = catalogue_.selectedKind();
    const int code =
        services_.kboot.eraseFlash(kind.usbVendorId(), kind.usbProductId(), kind.flashSize);
    return code == KbootClient::kSuccess ? BenchOutcome::Done : fail(request, code);
}

BenchOutcome BenchOperations::readFailure(const BenchRequest& request, int code) {
    if (code == KbootClient::kInterrupted) {
        window_.endWith({benchTask(request.command), Fault::Interrupted});
        return BenchOutcome::Interrupted;
    }
    if (code > KbootClient::kVerifyCommandFailedBase && code <= KbootClient::kVerifyMismatch) {
        const uint32_t address = services_.kboot.verifyFailureAddress();
        window_.endWith({benchTask(request.command), Fault::Code, code, address});
        return BenchOutcome::Failed;
    }
    return fail(request, code);
}

BenchOutcome BenchOperations::read(const BenchRequest& request) {
    const DeviceKind& kind = catalogue_.selectedKind();
    std::vector<uint8_t> bytes(request.length.value_or(kind.flashSize - request.start));
    const int code =
        services_.kboot.readFlash(kind.usbVendorId(), kind.usbProductId(), request.start, bytes);
    if (code != KbootClient::kSuccess) {
        return readFailure(request, code);
    }
    files::ReplacingFile file;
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
    return BenchOutcome::Done;
}

BenchOutcome BenchOperations::verify(const BenchRequest& request, uint32_t length) {
    const DeviceKind& kind = catalogue_.selectedKind();
    std::vector<uint8_t> flash(length);
    const int code = services_.kboot.readFlash(kind.usbVendorId(), kind.usbProductId(), 0, flash);
    if (code != KbootClient::kSuccess) {
        return readFailure(request, code);
    }
    const uint8_t* expected = services_.image.bytes.data();
    const auto differs = std::mismatch(flash.begin(), flash.end(), expected);
    if (differs.first != flash.end()) {
        const auto address = static_cast<uint32_t>(differs.first - flash.begin());
        window_.endWith({HandlerTask::Verify, Fault::Code, KbootClient::kVerifyMismatch, address});
        return BenchOutcome::Failed;
    }
    return BenchOutcome::Done;
}

}  // namespace orvanta
