#include "firmware/KbootProtocol.h"

#include "devices/DeviceLink.h"
#include "firmware/KbootClient.h"

namespace orvanta {
namespace {

int interruptedAsBootloader(int code) {
    return code == KbootClient::kInterrupted ? Bootloader::kInterrupted : code;
}

}  // namespace

KbootProtocol::KbootProtocol(KbootClient& client, DeviceLink& link)
    : client_(client), link_(link) {}

bool KbootProtocol::answers(const BootloaderEntry& entry) {
    return client_.queryInfo(entry.ids.vendorId, entry.ids.productId);
}

SearchResult KbootProtocol::find(const BootloaderEntry& entry, const SearchView&,
                                 FoundBootloader& found) {
    // The device that opening the kind's ids takes, asked by its path so that the write goes to
    // exactly that one.
    const std::vector<HidDeviceInfo> own =
        link_.candidates(entry.ids.vendorId, entry.ids.productId);
    if (own.empty() || !client_.queryInfoAt(own.front().path)) {
        return SearchResult::NotYet;
    }
    found = FoundBootloader{BootloaderFamily::Kboot,
                            entry.ids.vendorId,
                            entry.ids.productId,
                            own.front().path,
                            own.front().serialNumber,
                            false,
                            {}};
    return SearchResult::Found;
}

int KbootProtocol::write(const FoundBootloader& found, const DeviceKind&, WriteSteps steps) {
    return interruptedAsBootloader(found.path.empty()
                                       ? client_.flashImage(found.vendorId, found.productId, steps)
                                       : client_.flashImageAt(found.path, steps));
}

int KbootProtocol::read(const FoundBootloader& found, uint32_t start, std::span<uint8_t> into) {
    return interruptedAsBootloader(client_.readFlashAt(found.path, start, into));
}

int KbootProtocol::erase(const FoundBootloader& found, uint32_t byteCount) {
    return client_.eraseFlashAt(found.path, byteCount);
}

int KbootProtocol::leave(const FoundBootloader& found, const DeviceKind&) {
    return client_.resetDeviceAt(found.path);
}

uint32_t KbootProtocol::failureAddress() const {
    return client_.verifyFailureAddress();
}

}  // namespace orvanta
