#include "cli/ProgressBytes.h"

#include <sys/ioctl.h>

#include <cstdlib>
#include <memory>

#include "devices/DeviceCatalogue.h"
#include "firmware/FirmwareImage.h"
#include "firmware/IntelHexReader.h"
#include "presets/PresetFiles.h"

namespace orvanta::cli {

int terminalColumns(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    if (const char* columns = std::getenv("COLUMNS")) {
        const int value = std::atoi(columns);
        if (value > 0) {
            return value;
        }
    }
    return 80;
}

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
