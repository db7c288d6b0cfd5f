#pragma once
// One row of the bench ledger: what became of one instrument in a run of the command line, as
// the CSV line that the ledger file gets (docs/bench.md). Pure text; any thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// The number in each row's first column. A reader refuses rows of a larger number.
inline constexpr int kLedgerFormat = 1;

// The first line of every ledger, with its line end.
inline constexpr std::string_view kLedgerHeaderLine =
    "format,utc_time,tool_version,command,kind,serial,port,bootloader_version,file_name,"
    "file_size,file_sha256,result,fault,seconds\r\n";
inline constexpr std::size_t kLedgerColumns = 14;

// What became of the instrument: the values of the result column.
namespace ledger_result {
inline constexpr std::string_view kOk = "ok";
inline constexpr std::string_view kFailed = "failed";
inline constexpr std::string_view kSkipped = "skipped";
inline constexpr std::string_view kUnplugged = "unplugged";
inline constexpr std::string_view kInterrupted = "interrupted";
}  // namespace ledger_result

struct LedgerRow {
    std::string utcTime;  // utcTimeText of when the instrument's work ended
    std::string toolVersion;
    std::string command;
    std::string kind;
    std::string serial;
    std::string port;
    std::string bootloaderVersion;  // empty where not known
    std::string fileName;           // the firmware or preset file; empty for a command without
    std::optional<uint64_t> fileSize;
    std::string fileSha256;  // lower-case hex
    std::string result;      // one of ledger_result
    std::string fault;       // the fault name; empty on success
    std::chrono::milliseconds elapsed{0};

    bool operator==(const LedgerRow&) const = default;
};

// The row as one CSV record (RFC 4180) with its line end.
std::string ledgerLine(const LedgerRow& row);

// ISO 8601 in UTC to the millisecond: "2026-12-31T23:59:58.123Z".
std::string utcTimeText(std::chrono::system_clock::time_point time);

// Seconds to the millisecond: "33.412".
std::string secondsText(std::chrono::milliseconds elapsed);

}  // namespace orvanta
