#include "firmware/FlashDriver.h"

#include "devices/DeviceCatalogue.h"
#include "devices/DeviceLink.h"
#include "firmware/HalfKayWriter.h"
#include "firmware/IntelHexReader.h"
#include "firmware/KbootClient.h"

namespace orvanta {

FlashDriver::FlashDriver(const DeviceCatalogue& catalogue, DeviceLink& link, IntelHexReader& reader,
                         HalfKayWriter& halfKay, KbootClient& kboot)
    : catalogue_(catalogue), link_(link), reader_(reader), halfKay_(halfKay), kboot_(kboot) {}

bool FlashDriver::detectBootloader() {
    const DeviceKind& kind = catalogue_.selectedKind();
    if (kind.has(DeviceKind::FeatureHalfKay) &&
        halfKay_.probe(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId)) {
        return true;
    }
    return kind.has(DeviceKind::FeatureKboot) &&
           kboot_.queryInfo(kind.usbVendorId(), kind.usbProductId());
}

UpdateBaseline FlashDriver::recordBaseline() {
    lastFound_.reset();
    const DeviceKind& kind = catalogue_.selectedKind();
    UpdateBaseline baseline;
    if (kind.has(DeviceKind::FeatureHalfKay)) {
        baseline.halfKay =
            link_.enumerate(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId);
    }
    baseline.own = link_.candidates(kind.usbVendorId(), kind.usbProductId());
    return baseline;
}

FlashDriver::BootloaderCheck FlashDriver::checkBootloader(const UpdateBaseline& baseline,
                                                          FoundBootloader& found) {
    const DeviceKind& kind = catalogue_.selectedKind();
    std::vector<HidDeviceInfo> halfKays;
    if (kind.has(DeviceKind::FeatureHalfKay)) {
        halfKays =
            link_.enumerate(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId);
        // An instrument named by its serial is the HalfKay bootloader that shows it.
        const HalfKayPick pick = options.halfKaySerial.empty()
                                     ? pickHalfKay(baseline, halfKays)
                                     : pickHalfKayBySerial(halfKays, options.halfKaySerial);
        if (pick.verdict == HalfKayVerdict::Several) {
            return BootloaderCheck::SeveralHalfKay;
        }
        if (pick.verdict == HalfKayVerdict::One && link_.openPath(pick.device.path)) {
            link_.close();
            found = FoundBootloader{BootloaderProtocol::HalfKay,
                                    DeviceCatalogue::halfKayVendorId,
                                    DeviceCatalogue::halfKayProductId,
                                    pick.device.path,
                                    pick.device.serialNumber,
                                    pick.kindUnconfirmed,
                                    halfKays};
            lastFound_ = found;
            return BootloaderCheck::Found;
        }
    }
    if (kind.has(DeviceKind::FeatureKboot)) {
        // The device that opening the kind's ids takes, asked by its path so that the write
        // goes to exactly that one.
        const std::vector<HidDeviceInfo> own =
            link_.candidates(kind.usbVendorId(), kind.usbProductId());
        if (!own.empty() && kboot_.queryInfoAt(own.front().path)) {
            found = FoundBootloader{BootloaderProtocol::Kboot,
                                    kind.usbVendorId(),
                                    kind.usbProductId(),
                                    own.front().path,
                                    own.front().serialNumber,
                                    false,
                                    halfKays};
            lastFound_ = found;
            return BootloaderCheck::Found;
        }
    }
    return BootloaderCheck::NotYet;
}

bool FlashDriver::confirmBootloader(const FoundBootloader& found) {
    const DeviceKind& kind = catalogue_.selectedKind();
    const std::vector<HidDeviceInfo> halfKays =
        kind.has(DeviceKind::FeatureHalfKay)
            ? link_.enumerate(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId)
            : std::vector<HidDeviceInfo>{};
    return stillAttached(found, halfKays,
                         link_.candidates(kind.usbVendorId(), kind.usbProductId()));
}

int FlashDriver::checkFirmwareFile(const char* path) {
    lastFileVerdict_ = orvanta::checkFirmwareFile(path, catalogue_, reader_, [&] {
        const uint8_t* bytes = nullptr;
        return reader_.load(path, bytes);
    });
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
    const KbootSteps steps{options.verify, options.reset};
    if (found.protocol == BootloaderProtocol::Kboot) {
        // A HalfKay bootloader at the shared ids may be another instrument's: never tried.
        const int k = kboot_.flashImageAt(found.path, steps);
        return k == KbootClient::kInterrupted ? kInterrupted : k;
    }
    const int h = halfKay_.flashImage(found.path, static_cast<int32_t>(kind.flashSize),
                                      static_cast<int32_t>(kind.blockSize));
    if (h == HalfKayWriter::kSuccess) {
        // The writer's last block leaves the bar at 99; the write is complete.
        catalogue_.reportProgress(100);
        return kSuccess;
    }
    if (h == HalfKayWriter::kInterrupted) {
        return kInterrupted;
    }
    // The fall-back reaches only the kind's own ids, which no other kind shows.
    const int k = kboot_.flashImage(kind.usbVendorId(), kind.usbProductId(), steps);
    if (k == KbootClient::kInterrupted) {
        return kInterrupted;
    }
    return k != 0 ? h * 100 + k : k;
}

long FlashDriver::bytesToWrite(const DeviceKind& kind, const FirmwareImage& image) {
    if (kind.has(DeviceKind::FeatureHalfKay)) {
        return static_cast<long>(kind.flashSize);
    }
    return static_cast<long>(KbootClient::writeLength(image));
}

uint32_t FlashDriver::verifyFailureAddress() const {
    return kboot_.verifyFailureAddress();
}

}  // namespace orvanta
