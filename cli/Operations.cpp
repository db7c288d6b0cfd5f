#include "cli/Operations.h"

#include "devices/DeviceCatalogue.h"

namespace orvanta::cli {
namespace {

bool canUpdate(const DeviceKind& kind) {
    return DeviceCatalogue::offers(kind, KindOperation::FirmwareUpdate);
}

bool hasPresetsOrBanks(const DeviceKind& kind) {
    return DeviceCatalogue::offers(kind, KindOperation::PresetTransfer);
}

bool hasBanks(const DeviceKind& kind) {
    return DeviceCatalogue::offers(kind, KindOperation::Banks);
}

constexpr Operation kOperations[] = {
    {Command::Update, "update", &RequestDispatcher::updateFirmware, canUpdate, true, true},
    {Command::Save, "save", &RequestDispatcher::savePresets, hasPresetsOrBanks, false, true},
    {Command::SaveBankB, "save-bank-b", &RequestDispatcher::saveBankB, hasBanks, false, true},
    {Command::Load, "load", &RequestDispatcher::loadPresets, hasPresetsOrBanks, true, true},
    {Command::LoadBankB, "load-bank-b", &RequestDispatcher::loadBankB, hasBanks, true, true},
    {Command::LoadWavetables, "load-wavetables", &RequestDispatcher::loadWavetables, hasBanks, true,
     true},
    // The bench commands run the core's BenchOperations, not a dispatcher handler.
    {Command::Reset, "reset", nullptr, canUpdate, false, false},
    {Command::Erase, "erase", nullptr, canUpdate, false, false},
    {Command::Read, "read", nullptr, canUpdate, false, true},
    {Command::Verify, "verify", nullptr, canUpdate, true, true},
};

}  // namespace

const Operation* operationOf(Command command) {
    for (const Operation& operation : kOperations) {
        if (operation.command == command) {
            return &operation;
        }
    }
    return nullptr;
}

std::string offeredCommands(const DeviceKind& kind) {
    std::string names;
    for (const Operation& operation : kOperations) {
        if (operation.offeredBy(kind)) {
            names += names.empty() ? "" : ", ";
            names += operation.name;
        }
    }
    return names;
}

}  // namespace orvanta::cli
