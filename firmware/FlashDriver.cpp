#include "firmware/FlashDriver.h"

#include <cstdio>

#include "devices/DeviceCatalogue.h"
#include "devices/DeviceLink.h"
#include "files/FileSystem.h"
#include "firmware/FirmwareFileCheck.h"
#include "firmware/HalfKayWriter.h"
#include "firmware/IntelHexReader.h"
#include "firmware/KbootClient.h"

namespace orvanta {

namespace {

bool isHexDigit(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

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

int FlashDriver::countOwnDevices() {
    const DeviceKind& kind = catalogue_.selectedKind();
    return link_.count(kind.usbVendorId(), kind.usbProductId());
}

FlashDriver::BootloaderCheck FlashDriver::checkBootloader(int ownBefore) {
    const DeviceKind& kind = catalogue_.selectedKind();
    if (kind.has(DeviceKind::FeatureHalfKay) && !options.halfKaySerial.empty()) {
        for (const HidDeviceInfo& device :
             link_.enumerate(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId)) {
            if (device.serialNumber == options.halfKaySerial) {
                // The writer then opens this one of the bootloaders at the shared ids.
                const DeviceChoice chosen{device.vendorId, device.productId, device.serialNumber,
                                          ""};
                link_.choose(&chosen);
                return BootloaderCheck::Found;
            }
        }
    } else if (kind.has(DeviceKind::FeatureHalfKay)) {
        const int halfKays =
            link_.count(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId);
        if (halfKays > 1) {
            return BootloaderCheck::SeveralHalfKay;
        }
        const bool ours =
            halfKays == 1 && (ownBefore == 0 || countOwnDevices() < ownBefore) &&
            halfKay_.probe(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId);
        if (ours) {
            return BootloaderCheck::Found;
        }
    }
    const bool kboot = kind.has(DeviceKind::FeatureKboot) &&
                       kboot_.queryInfo(kind.usbVendorId(), kind.usbProductId());
    return kboot ? BootloaderCheck::Found : BootloaderCheck::NotYet;
}

int FlashDriver::checkFirmwareFile(const char* path) {
    if (!catalogue_.nameHasKey(path)) {
        return kFileLacksKey;
    }
    if (!looksLikeHexFile(path)) {
        return kFileNotHex;
    }
    const uint8_t* bytes = nullptr;
    const int32_t loaded = reader_.load(path, bytes);
    if (firmwareFileFault(loaded, reader_, catalogue_.selectedKind().flashSize) !=
        FirmwareFileFault::None) {
        return kFileDoesNotFit;
    }
    return kFilePasses;
}

bool FlashDriver::looksLikeHexFile(const char* path) {
    std::FILE* file = files::openRegularFile(path);
    if (file == nullptr) {
        return false;
    }
    unsigned char head[3] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return got == sizeof head && head[0] == ':' && isHexDigit(head[1]) && isHexDigit(head[2]);
}

int FlashDriver::flashFirmware(const char* path) {
    if (catalogue_.selectedIndex() >= catalogue_.size()) {
        return kNoSelectedKind;
    }
    const DeviceKind& kind = catalogue_.selectedKind();
    int h = 1;
    if (kind.has(DeviceKind::FeatureHalfKay)) {
        h = halfKay_.flashFile(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId,
                               path, static_cast<int32_t>(kind.flashSize),
                               static_cast<int32_t>(kind.blockSize));
        if (h == HalfKayWriter::kSuccess) {
            // The writer's last block leaves the bar at 99; the write is complete.
            catalogue_.reportProgress(100);
            return kSuccess;
        }
        if (h == HalfKayWriter::kInterrupted) {
            return kInterrupted;
        }
    }
    // Every kind that gets here tries KBOOT, whether or not it has the feature.
    const int k = kboot_.flashFile(kind.usbVendorId(), kind.usbProductId(), path,
                                   KbootSteps{options.verify, options.reset});
    if (k == KbootClient::kInterrupted) {
        return kInterrupted;
    }
    if (k != 0 && h != 0 && kind.has(DeviceKind::FeatureHalfKay)) {
        return h * 100 + k;
    }
    return k;
}

uint32_t FlashDriver::verifyFailureAddress() const {
    return kboot_.verifyFailureAddress();
}

}  // namespace orvanta
