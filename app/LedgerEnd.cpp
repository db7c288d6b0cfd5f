#include "app/LedgerEnd.h"

#include <algorithm>

#include "app/LedgerRow.h"

namespace orvanta {

void LedgerEnd::read(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    if (start_.size() < kLedgerHeaderLine.size()) {
        start_ += bytes.substr(0, kLedgerHeaderLine.size() - start_.size());
    }
    if (std::ranges::count(bytes, '"') % 2 != 0) {
        insideQuotes_ = !insideQuotes_;
    }
    last_ = bytes.back();
    offset_ += bytes.size();
}

std::string LedgerEnd::lead() const {
    if (kLedgerHeaderLine.starts_with(start_) && offset_ < kLedgerHeaderLine.size()) {
        return std::string(kLedgerHeaderLine.substr(offset_));
    }
    if (insideQuotes_) {
        return "\"\r\n";
    }
    switch (last_) {
        case '\n':
            return "";
        case '\r':
            return "\n";
        default:
            return "\r\n";
    }
}

}  // namespace orvanta
