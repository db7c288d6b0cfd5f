#pragma once
// --trace: a header line, then one line per step on the device link and per status text, for
// a support request that must make sense on its own. Format 2:
//   # orvanta-cli trace 3; tool orvanta-cli 1.2; started 2026-12-30T11:20:05Z; command
//     orvanta-cli update loom.hex --device loom; file /home/a/loom.hex
//       0 ms  enumerate 16d0:0e9f: 1 device: serial L1 path /dev/hidraw3
//       0 ms  open 16d0:0e9f, serial L1, path /dev/hidraw3
//       1 ms  out  id 01  35 bytes  00 0c 00 07 00 00 02 01 00 00 00 00 00 00 00 ...
//    1001 ms  in   time-out after 1000 ms
//    1002 ms  in   id 03  35 bytes  00 0c 00 a7 00 00 02 ...
//    1003 ms  close
//    1003 ms  status "Press reset button."
//    5004 ms  file /home/a/loom.hex, 5000 bytes, sha256 ...
// (the header is one line). The "file" line names the bytes the image was read from, after
// the run: the file may have changed since the header was written. Each step starts with the
// milliseconds since the trace began. The bytes are those after the report id, all of them. A
// report with id 0 arrives without it. A failed write or read names the system's reason where it
// gives one ("read failed: Broken pipe").
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "devices/LinkObserver.h"

namespace orvanta::cli {

inline constexpr int kTraceFormatVersion = 3;

// What the header line says about the run.
struct TraceHeader {
    std::string tool;                      // "orvanta-cli 1.2"
    std::string startedUtc;                // "2026-12-30T11:20:05Z"
    std::vector<std::string> commandLine;  // as typed, the program's name first
    // The firmware file of an update (or the file a verify compares with), as named.
    std::optional<std::string> file;
};

// The header line, without line end. Arguments that a shell would split or expand are put in
// single quotes.
std::string traceHeaderLine(const TraceHeader& header);

class HidTrace final : public LinkObserver {
  public:
    // The device an open reached: by ids (path empty) or by path (ids 0); nothing when unknown.
    using Identify =
        std::function<std::optional<HidDeviceInfo>(uint16_t, uint16_t, const std::string&)>;

    // nowMs: a clock in milliseconds; the trace counts from its first reading.
    HidTrace(std::ostream& out, std::function<int64_t()> nowMs);

    // Writes the header line; call before any step.
    void header(const TraceHeader& header);
    // From now on each successful open names the serial and path identify gives.
    void identifyWith(Identify identify) { identify_ = std::move(identify); }
    // A status text as shown.
    void status(const std::string& text);
    // The firmware file as its image was read: byte count and SHA-256.
    void fileRead(const std::string& path, uint64_t size, const std::string& sha256);
    void enumerated(uint16_t vendorId, uint16_t productId,
                    const std::vector<HidDeviceInfo>& devices) override;

    void probed(uint16_t vendorId, uint16_t productId, bool found) override;
    void opened(uint16_t vendorId, uint16_t productId, bool ok) override;
    void openedPath(const std::string& path, bool ok) override;
    void closed() override;
    void wrote(std::span<const uint8_t> report, int result) override;
    void read(std::span<const uint8_t> data, int result, bool idInData, int timeoutMs) override;
    void failedBecause(const std::string& reason) override { reason_ = reason; }

  private:
    void line(const std::string& text);
    // ": " and the reason for the failure just told, once; nothing without one.
    std::string takeReason();

    std::ostream& out_;
    std::string identity(uint16_t vendorId, uint16_t productId, const std::string& path) const;

    std::function<int64_t()> nowMs_;
    int64_t startMs_;
    Identify identify_;
    std::string reason_;
};

// The steady clock in milliseconds.
int64_t steadyClockMs();
// The system clock now as "2026-12-30T11:20:05Z".
std::string utcNow();

}  // namespace orvanta::cli
