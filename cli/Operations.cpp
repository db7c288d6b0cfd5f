#include "cli/Operations.h"

#include "app/KindOffers.h"

namespace orvanta::cli {
namespace {

constexpr Operation kOperations[] = {
    {Command::Update, "update", &RequestDispatcher::updateFirmware, HandlerTask::Update, true,
     true},
    {Command::Save, "save", &RequestDispatcher::savePresets, HandlerTask::SavePresets, false, true},
    {Command::SaveBankB, "save-bank-b", &RequestDispatcher::saveBankB, HandlerTask::SaveBankB,
     false, true},
    {Command::Load, "load", &RequestDispatcher::loadPresets, HandlerTask::LoadPresets, true, true},
    {Command::LoadBankB, "load-bank-b", &RequestDispatcher::loadBankB, HandlerTask::LoadBankB, true,
     true},
    {Command::LoadWavetables, "load-wavetables", &RequestDispatcher::loadWavetables,
     HandlerTask::LoadWavetables, true, true},
    // The bench commands run the core's BenchOperations, not a dispatcher handler.
    {Command::Reset, "reset", nullptr, HandlerTask::Reset, false, false},
    {Command::Erase, "erase", nullptr, HandlerTask::Erase, false, false},
    {Command::Read, "read", nullptr, HandlerTask::Read, false, true},
    {Command::Verify, "verify", nullptr, HandlerTask::Verify, true, true},
    {Command::Backup, "backup", nullptr, HandlerTask::Backup, false, true},
    // A read into memory that leaves the bootloader afterwards.
    {Command::Identify, "identify", nullptr, HandlerTask::Read, false, true},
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

bool offeredBy(const Operation& operation, const DeviceKind& kind) {
    return kindOffers(kind, operation.task) != Offer::NotByKind;
}

std::string offeredCommands(const DeviceKind& kind) {
    std::string names;
    for (const Operation& operation : kOperations) {
        if (offeredBy(operation, kind)) {
            names += names.empty() ? "" : ", ";
            names += operation.name;
        }
    }
    return names;
}

}  // namespace orvanta::cli
