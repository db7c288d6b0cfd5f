#include "cli/Operations.h"

#include "devices/DeviceKind.h"

namespace orvanta::cli {
namespace {

bool canUpdate(const DeviceKind& kind) {
    return kind.has(DeviceKind::FeatureHalfKay) || kind.has(DeviceKind::FeatureKboot);
}

bool hasPresetsOrBanks(const DeviceKind& kind) {
    return kind.has(DeviceKind::FeaturePresets) || kind.has(DeviceKind::FeatureBanks);
}

bool hasBanks(const DeviceKind& kind) {
    return kind.has(DeviceKind::FeatureBanks);
}

constexpr Operation kOperations[] = {
    {Command::Update, "update", &RequestDispatcher::updateFirmware, canUpdate, true,
     "Updated successfully"},
    {Command::Save, "save", &RequestDispatcher::savePresets, hasPresetsOrBanks, false,
     "File saved successfully"},
    {Command::SaveBankB, "save-bank-b", &RequestDispatcher::saveBankB, hasBanks, false,
     "File saved successfully"},
    {Command::Load, "load", &RequestDispatcher::loadPresets, hasPresetsOrBanks, true,
     "File loaded successfully"},
    {Command::LoadBankB, "load-bank-b", &RequestDispatcher::loadBankB, hasBanks, true,
     "Presets loaded successfully"},
    {Command::LoadWavetables, "load-wavetables", &RequestDispatcher::loadWavetables, hasBanks, true,
     "Wavetables loaded successfully"},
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
