// "Find Devices" and the device buttons.
#include "app/BootloaderKinds.h"
#include "app/MainWindow.h"
#include "app/RequestDispatcher.h"
#include "app/ToolServices.h"
#include "app/UnopenedInstruments.h"
#include "devices/DeviceCatalogue.h"

namespace orvanta {

void RequestDispatcher::findDevices() {
    window_.hideUpdateButton();
    window_.hideProgress();
    window_.hideOperationButtons();
    window_.hideDeviceButtons();
    window_.setStatus("Searching for devices...");
    const bool found = catalogue_.discover(services_.link);
    // Walks the bus once more, only when there is something to tell apart.
    if (found && !bootloaderKinds_.empty()) {
        settleHalfKayKinds(catalogue_, bootloaderKinds_, services_.link.enumerateAll());
    }
    HandlerOutcome outcome(HandlerTask::FindDevices, found ? Fault::None : Fault::NoDevices);
    if (!found) {
        outcome.unopened = unopenedInstruments(catalogue_, services_.hidBackend);
    }
    selectionState_ = found ? 1 : 0;
    window_.endWith(outcome);
    if (found) {
        window_.layoutDeviceButtons();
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
