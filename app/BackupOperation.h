#pragma once
// "backup": everything the selected instrument can give, into a folder of its own below the
// one asked for, under one claim: a Brio's presets, a Nimbus's two banks, the flash of a kind
// whose bootloader reads (asking for the reset button as "read" does, and leaving the
// bootloader at the end). Each file goes through the replacing writer; the manifest is
// written last, so a folder without one is a backup that did not finish. Worker thread only.
#include <chrono>
#include <string>

#include "firmware/UpdateOptions.h"

namespace orvanta {

class DeviceCatalogue;
class MainWindow;
class Pause;
struct ToolServices;

struct BackupRequest {
    // The folder the backup's own folder is made in.
    std::string parentFolder;
    // The serial the instrument was chosen by, if any (its bootloader is found by it).
    std::string serial;
    int bootloaderWaitMs = UpdateOptions::kDefaultBootloaderWaitMs;
    std::chrono::system_clock::time_point time = std::chrono::system_clock::now();
};

struct BackupResult {
    bool saved = false;  // every part and the manifest are written
    std::string folder;  // the backup's own folder, once made
};

class BackupOperation {
  public:
    // Codes of "Backup failed (N)".
    static constexpr int kFolderNotMade = 1;
    static constexpr int kManifestNotWritten = 2;

    BackupOperation(const DeviceCatalogue& catalogue, MainWindow& window, ToolServices& services,
                    Pause& pause);

    // Ends with "Backup saved", or with the outcome of the part that failed.
    BackupResult run(const BackupRequest& request);

  private:
    const DeviceCatalogue& catalogue_;
    MainWindow& window_;
    ToolServices& services_;
    Pause& pause_;
};

}  // namespace orvanta
