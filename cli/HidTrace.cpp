/*
 * Turns the events of the device link into text lines on one output stream. The event methods
 * build their text from small formatters and pass it to line, which adds the time and writes it
 * out; the header alone is written without a time. A failure reason arrives beforehand through
 * failedBecause, waits in reason_ and is used up by the failed write or read that prints it.
 * Successful opens also ask the identify callback, when one is set, for the device's serial and
 * path.
 */
#include "cli/HidTrace.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "cli/EscapedText.h"

namespace orvanta::cli {
namespace {

// Both ids are padded to four hex digits, so the text is nine characters and fits the buffer for
// any 16-bit value: 0x16d0 and 0x0e9f give "16d0:0e9f".
std::string ids(uint16_t vendorId, uint16_t productId) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%04x", vendorId, productId);
    return text;
}

// "id 01  35 bytes  00 0c ...": report id, then the bytes after it.
std::string report(uint8_t id, std::span<const uint8_t> bytes) {
    // Three characters per byte, and 24 for the rest: 14 fixed characters, the terminator and a
    // count of up to nine digits. For 34 bytes that reserves 126, of which 118 are used.
    std::string text(bytes.size() * 3 + 24, '\0');
    int at = std::snprintf(text.data(), text.size(), "id %02x  %zu bytes ", id, bytes.size());
    for (uint8_t byte : bytes) {
        // at stands on the terminator of the previous write, so each byte overwrites it and the
        // text stays in one piece.
        at += std::snprintf(text.data() + at, text.size() - static_cast<std::size_t>(at), " %02x",
                            byte);
    }
    // Cuts off the terminator and the unused reserve, which would otherwise stay in the string as
    // zero characters.
    text.resize(static_cast<std::size_t>(at));
    return text;
}

// Windows paths hold backslashes, which are plain there.
#ifdef _WIN32
constexpr std::string_view kPlainPunctuation = "@%+=:,./_-\\";
#else
constexpr std::string_view kPlainPunctuation = "@%+=:,./_-";
#endif

// An empty argument is not plain: unquoted it would vanish from the command line. Bytes outside
// ASCII are not plain either, so names with accents get quotes.
bool plainArgument(const std::string& argument) {
    if (argument.empty()) {
        return false;
    }
    for (char c : argument) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') ||
                           kPlainPunctuation.find(c) != std::string_view::npos;
        if (!plain) {
            return false;
        }
    }
    return true;
}

std::string quoted(const std::string& argument) {
    if (plainArgument(argument)) {
        return argument;
    }
    std::string text = "'";
    for (char c : argument) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and opens it again: it's becomes 'it'\''s'.
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return text + "'";
}

std::string whoAndWhere(const HidDeviceInfo& device) {
    return (device.serialNumber.empty() ? "no serial" : "serial " + device.serialNumber) +
           ", path " + device.path;
}

}  // namespace

std::string traceHeaderLine(const TraceHeader& header) {
    std::string line = "# orvanta-cli trace " + std::to_string(kTraceFormatVersion) + "; tool " +
                       header.tool + "; started " + header.startedUtc + "; command";
    for (const std::string& argument : header.commandLine) {
        line += " " + quoted(argument);
    }
    if (header.file) {
        line += "; file " + quoted(*header.file);
    }
    return line;
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    // The Windows function takes the result first and the time second, the reverse of gmtime_r.
    gmtime_s(&parts, &now);
#else
    gmtime_r(&now, &parts);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Counts from an arbitrary point, so only differences between two readings mean anything. Setting
// the system clock does not disturb them.
int64_t steadyClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// startMs_ calls the member nowMs_, as the parameter has been moved from by then. This relies on
// nowMs_ being declared before startMs_ in the class. The stream is held by reference and must
// outlive the trace.
HidTrace::HidTrace(std::ostream& out, std::function<int64_t()> nowMs)
    : out_(out), nowMs_(std::move(nowMs)), startMs_(nowMs_()) {}

void HidTrace::line(const std::string& text) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%7lld ms  ", static_cast<long long>(nowMs_() - startMs_));
    // Only the text is escaped, so the line end added here stays a real one. The flush hands over
    // each line at once, so that the steps before an abrupt end are still there.
    out_ << stamp << escapedForText(text) << '\n' << std::flush;
}

void HidTrace::probed(uint16_t vendorId, uint16_t productId, bool found) {
    line("probe " + ids(vendorId, productId) + (found ? " found" : " nothing"));
}

void HidTrace::header(const TraceHeader& header) {
    out_ << escapedForText(traceHeaderLine(header)) << '\n' << std::flush;
}

void HidTrace::status(const std::string& text) {
    line("status \"" + text + "\"");
}

void HidTrace::fileRead(const std::string& path, uint64_t size, const std::string& sha256) {
    line("file " + quoted(path) + ", " + std::to_string(size) + " bytes, sha256 " + sha256);
}

// Gives text to append to an open line, with its own leading comma, or nothing when no callback is
// set or the device is unknown.
std::string HidTrace::identity(uint16_t vendorId, uint16_t productId,
                               const std::string& path) const {
    if (!identify_) {
        return "";
    }
    const std::optional<HidDeviceInfo> device = identify_(vendorId, productId, path);
    return device ? ", " + whoAndWhere(*device) : "";
}

void HidTrace::opened(uint16_t vendorId, uint16_t productId, bool ok) {
    line("open " + ids(vendorId, productId) + (ok ? identity(vendorId, productId, "") : " failed"));
}

void HidTrace::openedPath(const std::string& path, bool ok) {
    // The lookup is made only after a successful open. A failed open, or a device that stays
    // unknown, is named by its path alone.
    const std::optional<HidDeviceInfo> device =
        ok && identify_ ? identify_(0, 0, path) : std::nullopt;
    // Named by its ids like an open by ids, when the device is known.
    line("open " + (device ? ids(device->vendorId, device->productId) + ", " + whoAndWhere(*device)
                           : path + (ok ? "" : " failed")));
}

void HidTrace::enumerated(uint16_t vendorId, uint16_t productId,
                          const std::vector<HidDeviceInfo>& devices) {
    std::string text = "enumerate " + ids(vendorId, productId) + ": " +
                       std::to_string(devices.size()) +
                       (devices.size() == 1 ? " device" : " devices");
    for (std::size_t i = 0; i < devices.size(); ++i) {
        text += (i == 0 ? ": " : "; ") + whoAndWhere(devices[i]);
    }
    line(text);
}

void HidTrace::closed() {
    line("close");
}

// Clearing the reason keeps it from being printed again with a later failure that has none of its
// own.
std::string HidTrace::takeReason() {
    std::string reason = reason_.empty() ? "" : ": " + reason_;
    reason_.clear();
    return reason;
}

// bytes must not be empty, as its first byte is the report id. The count leaves the id out: 36
// bytes are shown as 35. A failed write still shows the bytes it tried to send.
void HidTrace::wrote(std::span<const uint8_t> bytes, int result) {
    line("out  " + report(bytes[0], bytes.subspan(1)) +
         (result < 0 ? "  (write failed" + takeReason() + ")" : ""));
}

// result only picks the kind of line; the bytes and their count come from data. With idInData,
// data must hold at least the id, which is split off. Without it all of data is payload and the id
// is shown as 00.
void HidTrace::read(std::span<const uint8_t> data, int result, bool idInData, int timeoutMs) {
    if (result == 0) {
        line("in   time-out after " + std::to_string(timeoutMs) + " ms");
    } else if (result < 0) {
        line("in   read failed" + takeReason());
    } else if (idInData) {
        line("in   " + report(data[0], data.subspan(1)));
    } else {
        line("in   " + report(0, data));
    }
}

}  // namespace orvanta::cli
