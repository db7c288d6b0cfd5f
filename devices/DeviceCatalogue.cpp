#include "devices/DeviceCatalogue.h"

#include <algorithm>

#include <string>

#include "devices/DeviceLink.h"
#include "devices/ProgressSink.h"

namespace orvanta {

void DeviceCatalogue::add(DeviceKind& kind) {
    kind.attached = 0;
    kinds_.push_back(&kind);
}

int32_t DeviceCatalogue::isAttached(uint32_t i) const {
    return i < size() ? kinds_[i]->attached : 0;
}

void DeviceCatalogue::select(uint32_t i) {
    if (i < size()) {
        selected_ = i;
    }
}

namespace {

bool readsAndLeavesOnCommand(const DeviceKind& kind) {
    const auto bootloaders = kind.bootloaders();
    return !bootloaders.empty() &&
           std::all_of(bootloaders.begin(), bootloaders.end(), [](const BootloaderEntry& entry) {
               return entry.erasesAndReads && entry.leaveBy == LeaveBy::ResetCommand;
           });
}

}  // namespace

bool DeviceCatalogue::offers(const DeviceKind& kind, KindOperation operation) {
    switch (operation) {
        case KindOperation::FirmwareUpdate:
            return !kind.bootloaders().empty();
        case KindOperation::PresetFile:
            return kind.has(DeviceKind::FeaturePresets);
        case KindOperation::Banks:
            return kind.has(DeviceKind::FeatureBanks);
        case KindOperation::PresetTransfer:
            return kind.has(DeviceKind::FeaturePresets) || kind.has(DeviceKind::FeatureBanks);
        case KindOperation::KbootBench:
            return readsAndLeavesOnCommand(kind);
    }
    return false;
}

bool DeviceCatalogue::offers(uint32_t i, KindOperation operation) const {
    return i < size() && offers(*kinds_[i], operation);
}

bool DeviceCatalogue::canUpdate() const {
    return offers(selectedKind(), KindOperation::FirmwareUpdate);
}

bool DeviceCatalogue::hasFeature(int n) const {
    if (n < 0 || n > 7) {
        return false;
    }
    return (selectedKind().features & (1u << n)) != 0;
}

std::vector<UsbIds> DeviceCatalogue::knownUsbIds() const {
    std::vector<UsbIds> ids;
    const auto addOnce = [&ids](UsbIds pair) {
        if (std::find(ids.begin(), ids.end(), pair) == ids.end()) {
            ids.push_back(pair);
        }
    };
    for (const DeviceKind* kind : kinds_) {
        addOnce(kind->ownIds());
    }
    // The HalfKay ids always: a bootloader at them may be of any HalfKay kind.
    addOnce(kHalfKayIds);
    for (const DeviceKind* kind : kinds_) {
        for (const BootloaderEntry& entry : kind->bootloaders()) {
            addOnce(entry.ids);
        }
    }
    return ids;
}

bool DeviceCatalogue::nameHasKey(std::string_view fileName) const {
    std::string lowered(fileName);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered.find(selectedKind().key) != std::string::npos;
}

bool DeviceCatalogue::discover(DeviceLink& link) {
    for (DeviceKind* kind : kinds_) {
        kind->attached = 0;
    }
    // One enumeration for the whole search: each enumeration walks every device of the
    // system, and a device going away meanwhile is one more chance of a failed probe.
    const std::vector<HidDeviceInfo> attached = link.enumerateAll();
    bool found = false;
    for (DeviceKind* kind : kinds_) {
        if (link.probeAmong(attached, kind->usbVendorId(), kind->usbProductId())) {
            kind->attached = 1;
        }
        for (const BootloaderEntry& entry : kind->bootloaders()) {
            // A KBOOT bootloader shows the own ids, probed already.
            if (entry.ids != kind->ownIds() &&
                link.probeAmong(attached, entry.ids.vendorId, entry.ids.productId)) {
                kind->attached = 1;
            }
        }
        found = found || kind->attached != 0;
    }
    return found;
}

void DeviceCatalogue::reportProgress(int32_t value) const {
    if (progress_ != nullptr) {
        progress_->advanceProgress(value);
    }
}

void DeviceCatalogue::reportReadBackStarted() const {
    if (progress_ != nullptr) {
        progress_->readBackStarted();
    }
}

void DeviceCatalogue::reportReadBack(int32_t value) const {
    if (progress_ != nullptr) {
        progress_->advanceReadBack(value);
    }
}

}  // namespace orvanta
