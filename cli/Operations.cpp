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
    {Command::Update, "update", &RequestDispatcher::updateFirmware, canUpdate, true,
     "Updated successfully", "Updating in progress..."},
    {Command::Save, "save", &RequestDispatcher::savePresets, hasPresetsOrBanks, false,
     "File saved successfully", "Transfer in progress..."},
    {Command::SaveBankB, "save-bank-b", &RequestDispatcher::saveBankB, hasBanks, false,
     "File saved successfully", "Transfer in progress..."},
    {Command::Load, "load", &RequestDispatcher::loadPresets, hasPresetsOrBanks, true,
     "File loaded successfully", "Transfer in progress..."},
    {Command::LoadBankB, "load-bank-b", &RequestDispatcher::loadBankB, hasBanks, true,
     "Presets loaded successfully", "Transfer in progress..."},
    {Command::LoadWavetables, "load-wavetables", &RequestDispatcher::loadWavetables, hasBanks, true,
     "Wavetables loaded successfully", "Transfer in progress..."},
    // The bench commands run the core's BenchOperations, not a dispatcher handler.
    {Command::Reset, "reset", nullptr, canUpdate, false, "Reset done", nullptr},
    {Command::Erase, "erase", nullptr, canUpdate, false, "Erased successfully", nullptr},
    {Command::Read, "read", nullptr, canUpdate, false, "Read successfully",
     "Reading in progress..."},
    {Command::Verify, "verify", nullptr, canUpdate, true, "Verified", "Verifying in progress..."},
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
