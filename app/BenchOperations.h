#pragma once
// The bootloader commands of a repair bench, beside "Update": leave the bootloader, erase the
// flash, read it into a file, compare it with a file. Each works with the selected kind and,
// like "Update", asks for the reset button when the instrument is running, waits for its
// bootloader, and ends with one final status text. Worker thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "app/HandlerOutcome.h"

namespace orvanta {

class DeviceCatalogue;
class MainWindow;
class Pause;
struct DeviceKind;
struct ToolServices;

enum class BenchCommand { Reset, Erase, Read, Verify };

// What the command was asked to do beyond the selected kind.
struct BenchRequest {
    BenchCommand command = BenchCommand::Reset;
    // Read: the file to write; Verify: the Intel HEX file to compare with.
    std::string file;
    // Read: raw bytes instead of Intel HEX.
    bool binary = false;
    // Read: the range; the whole flash when length is not given.
    uint32_t start = 0;
    std::optional<uint32_t> length;
    // The serial the instrument was chosen by, if any: its HalfKay bootloader is the one with
    // this serial, whatever else waits there.
    std::string serial;
    // The bootloader is checked every 2000 ms while the pauses counted stay below this; one
    // check for 0 and below.
    int bootloaderWaitMs = 15000;
};

enum class BenchOutcome {
    Done,         // the final status is the command's success text
    Failed,       // anything else that was tried
    NotOffered,   // the kind's bootloader cannot do it: nothing was opened
    Interrupted,  // the watched flag ended it
};

// Whether the kind's bootloader can carry the command out: Reset for every kind with a
// bootloader, the others only through KBOOT alone (HalfKay can neither erase nor read).
bool benchCommandOffered(BenchCommand command, const DeviceKind& kind);

class BenchOperations {
  public:
    static constexpr int kBootloaderCheckPauseMs = 2000;
    // Failure codes beside the KBOOT client's (11, 31-34, 51-54, 60-66).
    static constexpr int kHalfKayRebootFailed = 1;
    static constexpr int kUnwritableFile = 2;

    BenchOperations(const DeviceCatalogue& catalogue, MainWindow& window, ToolServices& services,
                    Pause& pause);

    BenchOutcome run(const BenchRequest& request);

  private:
    enum class Found { None, HalfKay, Kboot, SeveralHalfKay };
    Found checkBootloader(const BenchRequest& request, int ownBefore);
    Found waitForBootloader(const BenchRequest& request);
    BenchOutcome fail(const BenchRequest& request, Fault fault);
    BenchOutcome fail(const BenchRequest& request, int code);
    BenchOutcome reset(const BenchRequest& request, Found found);
    BenchOutcome erase(const BenchRequest& request);
    BenchOutcome read(const BenchRequest& request);
    BenchOutcome verify(const BenchRequest& request, uint32_t length);
    BenchOutcome readFailure(const BenchRequest& request, int code);
    std::string halfKayPath(const std::string& serial);

    const DeviceCatalogue& catalogue_;
    MainWindow& window_;
    ToolServices& services_;
    Pause& pause_;
};

}  // namespace orvanta
