#include "cli/ProgressBytes.h"

#include <algorithm>
#include <memory>

#include "devices/DeviceCatalogue.h"
#include "firmware/FirmwareImage.h"
#include "firmware/IntelHexReader.h"
#include "presets/PresetFiles.h"

namespace orvanta::cli {

long operationBytes(Command command, const DeviceCatalogue& catalogue, const std::string& file) {
    const DeviceKind& kind = catalogue.selectedKind();
    switch (command) {
        case Command::Update: {
            if (kind.has(DeviceKind::FeatureHalfKay)) {
                return static_cast<long>(kind.flashSize);
            }
            auto image = std::make_unique<FirmwareImage>();  // 2 MiB: not on the stack
            IntelHexReader reader(*image);
            const uint8_t* bytes = nullptr;
            return reader.load(file.c_str(), bytes) < 0
                       ? 0
                       : static_cast<long>(std::min(image->extent(), FirmwareImage::Capacity));
        }
        case Command::Save:
        case Command::SaveBankB:
            return command == Command::Save ? PresetFiles::presetFileSizeFor(catalogue)
                                            : PresetFiles::kBankFileSize;
        case Command::Load:
        case Command::LoadBankB:
        case Command::LoadWavetables:
            return std::max(PresetFiles::fileLength(file.c_str()), 0L);
        case Command::List:
        case Command::Inspect:
            return 0;
    }
    return 0;
}

}  // namespace orvanta::cli
