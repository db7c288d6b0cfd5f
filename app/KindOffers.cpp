#include "app/KindOffers.h"

#include "devices/DeviceCatalogue.h"

namespace orvanta {
namespace {

Offer offeredIf(bool offered) {
    return offered ? Offer::Yes : Offer::NotByKind;
}

}  // namespace

Offer kindOffers(const DeviceKind& kind, HandlerTask task) {
    switch (task) {
        case HandlerTask::FindDevices:
        case HandlerTask::SelectDevice:
            return Offer::Yes;
        case HandlerTask::Update:
        case HandlerTask::Reset:
            return offeredIf(DeviceCatalogue::offers(kind, KindOperation::FirmwareUpdate));
        case HandlerTask::SavePresets:
        case HandlerTask::LoadPresets:
            return offeredIf(DeviceCatalogue::offers(kind, KindOperation::PresetTransfer));
        case HandlerTask::SaveBankB:
        case HandlerTask::LoadBankB:
        case HandlerTask::LoadWavetables:
            return offeredIf(DeviceCatalogue::offers(kind, KindOperation::Banks));
        case HandlerTask::Erase:
        case HandlerTask::Read:
        case HandlerTask::Verify:
            if (!DeviceCatalogue::offers(kind, KindOperation::FirmwareUpdate)) {
                return Offer::NotByKind;
            }
            return DeviceCatalogue::offers(kind, KindOperation::KbootBench)
                       ? Offer::Yes
                       : Offer::NotByBootloader;
        case HandlerTask::Backup:
            // Whatever the kind can give: presets, banks, or a flash its bootloader reads.
            return offeredIf(DeviceCatalogue::offers(kind, KindOperation::PresetTransfer) ||
                             DeviceCatalogue::offers(kind, KindOperation::Banks) ||
                             DeviceCatalogue::offers(kind, KindOperation::KbootBench));
    }
    return Offer::NotByKind;
}

bool offersUpdateSteps(const DeviceKind& kind) {
    return DeviceCatalogue::offers(kind, KindOperation::KbootBench);
}

const char* bootloaderThatCannotRead(const DeviceKind& kind) {
    for (const BootloaderEntry& entry : kind.bootloaders()) {
        if (!entry.erasesAndReads) {
            return bootloaderFamilyName(entry.family);
        }
    }
    return nullptr;
}

}  // namespace orvanta
