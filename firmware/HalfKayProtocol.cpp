#include "firmware/HalfKayProtocol.h"

#include "devices/DeviceCatalogue.h"
#include "devices/DeviceLink.h"
#include "firmware/HalfKayWriter.h"

namespace orvanta {

HalfKayProtocol::HalfKayProtocol(HalfKayWriter& writer, DeviceLink& link,
                                 const DeviceCatalogue& catalogue)
    : writer_(writer), link_(link), catalogue_(catalogue) {}

bool HalfKayProtocol::answers(const BootloaderEntry& entry) {
    return writer_.probe(entry.ids.vendorId, entry.ids.productId);
}

SearchResult HalfKayProtocol::find(const BootloaderEntry& entry, const SearchView& view,
                                   FoundBootloader& found) {
    // An instrument named by its serial is the HalfKay bootloader that shows it.
    const HalfKayPick pick = view.serial.empty()
                                 ? pickHalfKay(view.baseline, view.halfKayNow)
                                 : pickHalfKayBySerial(view.halfKayNow, view.serial);
    if (pick.verdict == HalfKayVerdict::Several) {
        return SearchResult::Several;
    }
    if (pick.verdict != HalfKayVerdict::One || !link_.openPath(pick.device.path)) {
        return SearchResult::NotYet;
    }
    link_.close();
    found = FoundBootloader{BootloaderFamily::HalfKay,
                            entry.ids.vendorId,
                            entry.ids.productId,
                            pick.device.path,
                            pick.device.serialNumber,
                            pick.kindUnconfirmed,
                            {}};
    return SearchResult::Found;
}

int HalfKayProtocol::write(const FoundBootloader& found, const DeviceKind& kind, WriteSteps) {
    const int code = writer_.flashImage(found.path, static_cast<int32_t>(kind.flashSize),
                                        static_cast<int32_t>(kind.blockSize));
    if (code == HalfKayWriter::kInterrupted) {
        return kInterrupted;
    }
    if (code != HalfKayWriter::kSuccess) {
        return kFailed;
    }
    // The writer's last block leaves the bar at 99; the write is complete.
    catalogue_.reportProgress(100);
    return kSuccess;
}

int HalfKayProtocol::read(const FoundBootloader&, uint32_t, std::span<uint8_t>) {
    return kNotOffered;
}

int HalfKayProtocol::erase(const FoundBootloader&, uint32_t) {
    return kNotOffered;
}

int HalfKayProtocol::leave(const FoundBootloader& found, const DeviceKind& kind) {
    return writer_.rebootAt(found.path, static_cast<int32_t>(kind.blockSize)) ==
                   HalfKayWriter::kSuccess
               ? kSuccess
               : kFailed;
}

}  // namespace orvanta
