#pragma once
// --trace: one line per step on the device link, for a support request. Each line starts with
// the milliseconds since the trace began:
//       0 ms  open 16d0:0e9f
//       1 ms  out  id 01  35 bytes  00 0c 00 07 00 00 02 01 00 00 00 00 00 00 00 ...
//    1001 ms  in   time-out after 1000 ms
//    1002 ms  in   id 03  35 bytes  00 0c 00 a7 00 00 02 ...
//    1003 ms  close
// The bytes are those after the report id, all of them. A report with id 0 arrives without it.
#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>

#include "devices/LinkObserver.h"

namespace orvanta::cli {

class HidTrace final : public LinkObserver {
  public:
    // nowMs: a clock in milliseconds; the trace counts from its first reading.
    HidTrace(std::ostream& out, std::function<int64_t()> nowMs);

    void probed(uint16_t vendorId, uint16_t productId, bool found) override;
    void opened(uint16_t vendorId, uint16_t productId, bool ok) override;
    void openedPath(const std::string& path, bool ok) override;
    void closed() override;
    void wrote(std::span<const uint8_t> report, int result) override;
    void read(std::span<const uint8_t> data, int result, bool idInData, int timeoutMs) override;

  private:
    void line(const std::string& text);

    std::ostream& out_;
    std::function<int64_t()> nowMs_;
    int64_t startMs_;
};

// The steady clock in milliseconds.
int64_t steadyClockMs();

}  // namespace orvanta::cli
