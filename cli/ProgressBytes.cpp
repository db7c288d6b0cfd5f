#include "cli/ProgressBytes.h"

#include <algorithm>
#include <memory>

#include "cli/BenchCommands.h"
#include "devices/DeviceCatalogue.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FlashDriver.h"
#include "firmware/IntelHexReader.h"
#include "presets/PresetFiles.h"

namespace orvanta::cli {

long operationBytes(Command command, const DeviceCatalogue& catalogue, const std::string& file,
                    const std::string& range, const FirmwareImage* checked) {
    const DeviceKind& kind = catalogue.selectedKind();
    switch (command) {
        case Command::Update: {
            if (checked != nullptr) {
                return FlashDriver::bytesToWrite(kind, *checked);
            }
            auto image = std::make_unique<FirmwareImage>();  // over 1 MiB: not on the stack
            IntelHexReader reader(*image);
            const uint8_t* bytes = nullptr;
            return reader.load(file.c_str(), bytes) < 0 ? 0
                                                        : FlashDriver::bytesToWrite(kind, *image);
        }
        case Command::Save:
        case Command::SaveBankB:
            return command == Command::Save ? PresetFiles::presetFileSizeFor(catalogue)
                                            : PresetFiles::kBankFileSize;
        case Command::Load:
        case Command::LoadBankB:
        case Command::LoadWavetables:
            return std::max(PresetFiles::fileLength(file.c_str()), 0L);
        case Command::Read: {
            const auto parsed = parseFlashRange(range);
            return parsed ? static_cast<long>(parsed->length) : static_cast<long>(kind.flashSize);
        }
        case Command::Verify:
            return operationBytes(Command::Update, catalogue, file);
        case Command::Identify:
            return static_cast<long>(kind.flashSize);
        case Command::List:
        case Command::Inspect:
        case Command::Reset:
        case Command::Erase:
        case Command::Backup:
        case Command::Restore:
            return 0;
    }
    return 0;
}

}  // namespace orvanta::cli
