// "Find Devices" and the device buttons.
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
        window_.setStatus("Devices found, select one");
        selectionState_ = 1;
        window_.layoutDeviceButtons();
    } else {
        window_.setStatus("No devices found");
        selectionState_ = 0;
    }
}

void RequestDispatcher::selectDevice(uint32_t kindIndex) {
    if (selectionState_ != 1 || catalogue_.isAttached(kindIndex) == 0) {
        return;
    }
    catalogue_.select(kindIndex);
    window_.showSelectedDeviceOnly();
    selectionState_ = 2;
    window_.setStatus("Device selected");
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

}  // namespace orvanta
