#include "cli/HidTrace.h"

#include <chrono>
#include <cstdio>

namespace orvanta::cli {
namespace {

std::string ids(uint16_t vendorId, uint16_t productId) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%04x", vendorId, productId);
    return text;
}

// "id 01  35 bytes  00 0c ...": report id, then the bytes after it.
std::string report(uint8_t id, std::span<const uint8_t> bytes) {
    std::string text(bytes.size() * 3 + 24, '\0');
    int at = std::snprintf(text.data(), text.size(), "id %02x  %zu bytes ", id, bytes.size());
    for (uint8_t byte : bytes) {
        at += std::snprintf(text.data() + at, text.size() - static_cast<std::size_t>(at), " %02x",
                            byte);
    }
    text.resize(static_cast<std::size_t>(at));
    return text;
}

}  // namespace

int64_t steadyClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

HidTrace::HidTrace(std::ostream& out, std::function<int64_t()> nowMs)
    : out_(out), nowMs_(std::move(nowMs)), startMs_(nowMs_()) {}

void HidTrace::line(const std::string& text) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%7lld ms  ", static_cast<long long>(nowMs_() - startMs_));
    out_ << stamp << text << '\n' << std::flush;
}

void HidTrace::probed(uint16_t vendorId, uint16_t productId, bool found) {
    line("probe " + ids(vendorId, productId) + (found ? " found" : " nothing"));
}

void HidTrace::opened(uint16_t vendorId, uint16_t productId, bool ok) {
    line("open " + ids(vendorId, productId) + (ok ? "" : " failed"));
}

void HidTrace::openedPath(const std::string& path, bool ok) {
    line("open " + path + (ok ? "" : " failed"));
}

void HidTrace::closed() {
    line("close");
}

void HidTrace::wrote(std::span<const uint8_t> bytes, int result) {
    line("out  " + report(bytes[0], bytes.subspan(1)) + (result < 0 ? "  (write failed)" : ""));
}

void HidTrace::read(std::span<const uint8_t> data, int result, bool idInData, int timeoutMs) {
    if (result == 0) {
        line("in   time-out after " + std::to_string(timeoutMs) + " ms");
    } else if (result < 0) {
        line("in   read failed");
    } else if (idInData) {
        line("in   " + report(data[0], data.subspan(1)));
    } else {
        line("in   " + report(0, data));
    }
}

}  // namespace orvanta::cli
