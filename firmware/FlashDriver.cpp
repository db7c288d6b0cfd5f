#include "firmware/FlashDriver.h"

#include "devices/DeviceCatalogue.h"
#include "files/FileStamp.h"
#include "firmware/IntelHexReader.h"
#include "firmware/KbootClient.h"
#include "firmware/KindBootloaders.h"

namespace orvanta {

FlashDriver::FlashDriver(const DeviceCatalogue& catalogue, IntelHexReader& reader,
                         KindBootloaders& bootloaders)
    : catalogue_(catalogue), reader_(reader), bootloaders_(bootloaders) {}

bool FlashDriver::detectBootloader() {
    return bootloaders_.anyAnswers();
}

UpdateBaseline FlashDriver::recordBaseline() {
    lastFound_.reset();
    return bootloaders_.recordBaseline();
}

FlashDriver::BootloaderCheck FlashDriver::checkBootloader(const UpdateBaseline& baseline,
                                                          FoundBootloader& found) {
    switch (bootloaders_.find(baseline, options.halfKaySerial, found)) {
        case SearchResult::Several:
            return BootloaderCheck::SeveralHalfKay;
        case SearchResult::Found:
            lastFound_ = found;
            return BootloaderCheck::Found;
        case SearchResult::NotYet:
            break;
    }
    return BootloaderCheck::NotYet;
}

bool FlashDriver::confirmBootloader(const FoundBootloader& found) {
    return bootloaders_.confirm(found);
}

int FlashDriver::checkFirmwareFile(const char* path) {
    const uint32_t kindIndex = catalogue_.selectedIndex();
    if (passed_ && passed_->path == path && passed_->kindIndex == kindIndex &&
        passed_->load == reader_.loads() && reader_.lastStamp() &&
        files::stampAt(path) == reader_.lastStamp()) {
        return lastFileVerdict_.failedCheck;
    }
    lastFileVerdict_ = orvanta::checkFirmwareFile(path, catalogue_, reader_, [&] {
        const uint8_t* bytes = nullptr;
        return reader_.load(path, bytes);
    });
    passed_.reset();
    if (lastFileVerdict_.failedCheck == kFilePasses) {
        passed_ = PassedFile{path, kindIndex, reader_.loads()};
    }
    return lastFileVerdict_.failedCheck;
}

bool FlashDriver::looksLikeHexFile(const char* path) {
    return startsLikeIntelHex(path);
}

int FlashDriver::flashFirmware(const FoundBootloader& found) {
    if (catalogue_.selectedIndex() >= catalogue_.size()) {
        return kNoSelectedKind;
    }
    const DeviceKind& kind = catalogue_.selectedKind();
    const WriteSteps steps{options.verify, options.reset};
    lastWriter_ = &bootloaders_.of(found.protocol);
    const int first = lastWriter_->write(found, kind, steps);
    if (first == Bootloader::kInterrupted) {
        return kInterrupted;
    }
    if (first == Bootloader::kSuccess || UsbIds{found.vendorId, found.productId} == kind.ownIds()) {
        // A bootloader at the shared ids may be another instrument's: never tried after one
        // at the own ids.
        return first;
    }
    // The fall-back reaches only the kind's own ids, which no other kind shows.
    for (const BootloaderEntry& entry : kind.bootloaders()) {
        if (entry.family == found.protocol || entry.ids != kind.ownIds()) {
            continue;
        }
        const FoundBootloader own{
            entry.family, entry.ids.vendorId, entry.ids.productId, {}, {}, false, {}};
        lastWriter_ = &bootloaders_.of(entry.family);
        const int next = lastWriter_->write(own, kind, steps);
        if (next == Bootloader::kInterrupted) {
            return kInterrupted;
        }
        return next != Bootloader::kSuccess ? first * 100 + next : next;
    }
    return first;
}

long FlashDriver::bytesToWrite(const DeviceKind& kind, const FirmwareImage& image) {
    const auto bootloaders = kind.bootloaders();
    if (!bootloaders.empty() && !bootloaders.front().erasesAndReads) {
        return static_cast<long>(kind.flashSize);
    }
    return static_cast<long>(KbootClient::writeLength(image));
}

uint32_t FlashDriver::verifyFailureAddress() const {
    return lastWriter_ != nullptr ? lastWriter_->failureAddress() : 0;
}

}  // namespace orvanta
