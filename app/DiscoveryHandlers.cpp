// "Find Devices" and the device buttons.
#include "app/BootloaderKinds.h"
#include "app/MainWindow.h"
#include "app/RequestDispatcher.h"
#include "app/ToolServices.h"
#include "devices/DeviceCatalogue.h"

namespace orvanta {

void RequestDispatcher::findDevices() {
    window_.hideUpdateButton();
    window_.hideProgress();
    window_.hideOperationButtons();
    window_.hideDeviceButtons();
    window_.setStatus("Searching for devices...");
    if (catalogue_.discover(services_.link)) {
        // Walks the bus once more, only when there is something to tell apart.
        if (!bootloaderKinds_.empty()) {
            settleHalfKayKinds(catalogue_, bootloaderKinds_, services_.link.enumerateAll());
        }
        selectionState_ = 1;
        window_.endWith({HandlerTask::FindDevices, Fault::None});
        window_.layoutDeviceButtons();
    } else {
        selectionState_ = 0;
        window_.endWith({HandlerTask::FindDevices, Fault::NoDevices});
    }
}

void RequestDispatcher::selectDevice(uint32_t kindIndex) {
    if (selectionState_ != 1 || catalogue_.isAttached(kindIndex) == 0) {
        return;
    }
    catalogue_.select(kindIndex);
    window_.showSelectedDeviceOnly();
    selectionState_ = 2;
    window_.endWith({HandlerTask::SelectDevice, Fault::None});
    if (catalogue_.offers(kindIndex, KindOperation::FirmwareUpdate)) {
        window_.showUpdateButton();
    }
    if (catalogue_.offers(kindIndex, KindOperation::PresetFile)) {
        window_.showPresetButtons();
    }
    if (catalogue_.offers(kindIndex, KindOperation::Banks)) {
        window_.showBankButtons();
    }
}

void RequestDispatcher::selectNamedKind(uint32_t kindIndex) {
    selectDevice(kindIndex);
    // Found something, but not this kind: "Devices found, select one" would speak of others.
    if (selectionState_ == 1) {
        window_.endWith({HandlerTask::SelectDevice, Fault::DeviceNotFound});
    }
}

}  // namespace orvanta
