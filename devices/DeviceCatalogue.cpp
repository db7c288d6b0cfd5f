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

bool DeviceCatalogue::offers(const DeviceKind& kind, KindOperation operation) {
    switch (operation) {
        case KindOperation::FirmwareUpdate:
            return kind.has(DeviceKind::FeatureHalfKay) || kind.has(DeviceKind::FeatureKboot);
        case KindOperation::PresetFile:
            return kind.has(DeviceKind::FeaturePresets);
        case KindOperation::Banks:
            return kind.has(DeviceKind::FeatureBanks);
        case KindOperation::PresetTransfer:
            return kind.has(DeviceKind::FeaturePresets) || kind.has(DeviceKind::FeatureBanks);
        case KindOperation::KbootBench:
            return kind.has(DeviceKind::FeatureKboot) && !kind.has(DeviceKind::FeatureHalfKay);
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
        addOnce({kind->usbVendorId(), kind->usbProductId()});
    }
    addOnce({halfKayVendorId, halfKayProductId});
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
    bool found = false;
    for (DeviceKind* kind : kinds_) {
        if (link.probe(kind->usbVendorId(), kind->usbProductId())) {
            kind->attached = 1;
        }
        if (kind->has(DeviceKind::FeatureHalfKay) &&
            link.probe(halfKayVendorId, halfKayProductId)) {
            kind->attached = 1;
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

}  // namespace orvanta
