#include "app/LedgerRow.h"

#include <cstdio>
#include <iterator>

namespace orvanta {
namespace {

// A spreadsheet runs a cell that starts with one of these as a formula, and a serial comes
// from the device: such a value is quoted and starts with an apostrophe (the usual guard
// against CSV injection), which a spreadsheet shows as text. A value that starts with an
// apostrophe itself gets one more, so that a reader takes exactly one off any quoted value.
bool needsGuard(std::string_view value) {
    if (value.empty()) {
        return false;
    }
    switch (value.front()) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r':
        case '\'':
            return true;
        default:
            return false;
    }
}

void appendField(std::string& line, std::string_view value) {
    const bool guarded = needsGuard(value);
    if (!guarded && value.find_first_of(",\"\r\n") == std::string_view::npos) {
        line += value;
        return;
    }
    line += '"';
    if (guarded) {
        line += '\'';
    }
    for (const char c : value) {
        if (c == '"') {
            line += '"';
        }
        line += c;
    }
    line += '"';
}

}  // namespace

std::string ledgerLine(const LedgerRow& row) {
    const std::string format = std::to_string(kLedgerFormat);
    const std::string size = row.fileSize ? std::to_string(*row.fileSize) : std::string();
    const std::string seconds = secondsText(row.elapsed);
    const std::string_view fields[] = {
        format,       row.utcTime, row.toolVersion, row.command,
        row.kind,     row.serial,  row.port,        row.bootloaderVersion,
        row.fileName, size,        row.fileSha256,  row.result,
        row.fault,    seconds};
    static_assert(std::size(fields) == kLedgerColumns);
    std::string line;
    for (const std::string_view field : fields) {
        if (!line.empty()) {
            line += ',';
        }
        appendField(line, field);
    }
    line += "\r\n";
    return line;
}

std::string utcTimeText(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto milliseconds = floor<std::chrono::milliseconds>(time);
    const auto day = floor<days>(milliseconds);
    const year_month_day date{day};
    const hh_mm_ss clock{milliseconds - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                  int(clock.minutes().count()), int(clock.seconds().count()),
                  int(clock.subseconds().count()));
    return text;
}

std::string secondsText(std::chrono::milliseconds elapsed) {
    const long long total = elapsed.count() < 0 ? 0 : static_cast<long long>(elapsed.count());
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", total / 1000, total % 1000);
    return text;
}

}  // namespace orvanta
