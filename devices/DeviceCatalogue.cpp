#include "devices/DeviceCatalogue.h"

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

bool DeviceCatalogue::canUpdate() const {
    const DeviceKind& kind = selectedKind();
    return kind.has(DeviceKind::FeatureHalfKay) || kind.has(DeviceKind::FeatureKboot);
}

bool DeviceCatalogue::hasFeature(int n) const {
    if (n < 0 || n > 7) {
        return false;
    }
    return (selectedKind().features & (1u << n)) != 0;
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
