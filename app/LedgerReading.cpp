#include "app/LedgerReading.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace orvanta {
namespace {

struct Field {
    std::string value;
    bool quoted = false;
};

struct Record {
    std::vector<Field> fields;
    bool wellFormed = true;  // no stray quote
};

// RFC 4180 records, ended by CRLF or LF outside quotes. What follows the last line end is a
// record cut short and is not returned.
class RecordReader {
  public:
    explicit RecordReader(std::string_view text) : text_(text) {}

    bool next(Record& record) {
        record = Record{};
        std::size_t at = at_;
        for (;;) {
            Field field;
            if (at < text_.size() && text_[at] == '"') {
                field.quoted = true;
                ++at;
                for (;;) {
                    if (at >= text_.size()) {
                        return false;
                    }
                    if (text_[at] == '"') {
                        if (at + 1 < text_.size() && text_[at + 1] == '"') {
                            field.value += '"';
                            at += 2;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    field.value += text_[at++];
                }
            }
            // Unquoted text, or what follows a closing quote before the separator.
            const std::size_t end = text_.find_first_of(",\n", at);
            if (end == std::string_view::npos) {
                return false;
            }
            std::string_view rest = text_.substr(at, end - at);
            if (text_[end] == '\n' && !rest.empty() && rest.back() == '\r') {
                rest.remove_suffix(1);
            }
            if (field.quoted ? !rest.empty() : rest.find('"') != std::string_view::npos) {
                record.wellFormed = false;
            }
            if (!field.quoted) {
                field.value = rest;
            }
            record.fields.push_back(std::move(field));
            at = end + 1;
            if (text_[end] == '\n') {
                at_ = at;
                return true;
            }
        }
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

std::optional<uint64_t> number(std::string_view text) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// "33.412": whole seconds, a point and three digits.
std::optional<std::chrono::milliseconds> seconds(std::string_view text) {
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos || text.size() - point != 4) {
        return std::nullopt;
    }
    const auto whole = number(text.substr(0, point));
    const auto thousandths = number(text.substr(point + 1));
    if (!whole || !thousandths) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(static_cast<int64_t>(*whole * 1000 + *thousandths));
}

// The value as written: a quoted value lost its guarding apostrophe.
std::string valueOf(const Field& field) {
    if (field.quoted && !field.value.empty() && field.value.front() == '\'') {
        return field.value.substr(1);
    }
    return field.value;
}

std::optional<LedgerRow> rowOf(const Record& record) {
    if (!record.wellFormed || record.fields.size() != kLedgerColumns ||
        record.fields[0].value != std::to_string(kLedgerFormat)) {
        return std::nullopt;
    }
    std::vector<std::string> values;
    for (const Field& field : record.fields) {
        values.push_back(valueOf(field));
    }
    LedgerRow row{.utcTime = values[1],
                  .toolVersion = values[2],
                  .command = values[3],
                  .kind = values[4],
                  .serial = values[5],
                  .port = values[6],
                  .bootloaderVersion = values[7],
                  .fileName = values[8],
                  .fileSize = std::nullopt,
                  .fileSha256 = values[10],
                  .result = values[11],
                  .fault = values[12]};
    if (!values[9].empty()) {
        row.fileSize = number(values[9]);
        if (!row.fileSize) {
            return std::nullopt;
        }
    }
    const auto elapsed = seconds(values[13]);
    if (!elapsed) {
        return std::nullopt;
    }
    row.elapsed = *elapsed;
    return row;
}

// A record's format number where it is a later one than this tool's.
std::optional<uint64_t> newerFormat(const Record& record) {
    const auto format = record.fields.empty() ? std::nullopt : number(record.fields[0].value);
    return format && *format > static_cast<uint64_t>(kLedgerFormat) ? format : std::nullopt;
}

std::string newerFormatProblem(uint64_t format) {
    return "is a ledger of format " + std::to_string(format) +
           ", which a newer Orvanta Tool writes; this one reads format " +
           std::to_string(kLedgerFormat);
}

bool isOurHeader(const Record& record) {
    std::string line;
    for (const Field& field : record.fields) {
        if (field.quoted) {
            return false;
        }
        line += (line.empty() ? "" : ",") + field.value;
    }
    return line + "\r\n" == kLedgerHeaderLine;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

}  // namespace

LedgerContents parseLedger(std::string_view text) {
    LedgerContents contents;
    RecordReader reader(text);
    Record header;
    if (!reader.next(header)) {
        if (!kLedgerHeaderLine.starts_with(text)) {
            contents.problem = "is not an Orvanta Tool ledger (it has no header line)";
        }
        return contents;
    }
    const bool ours = isOurHeader(header);
    if (!ours && (header.fields.empty() || header.fields[0].value != "format")) {
        contents.problem =
            "is not an Orvanta Tool ledger (its first line is not a ledger's header)";
        return contents;
    }
    for (Record record; reader.next(record);) {
        if (const auto format = newerFormat(record)) {
            contents = LedgerContents{};
            contents.problem = newerFormatProblem(*format);
            return contents;
        }
        if (record.fields.size() == 1 && record.fields[0].value.empty()) {
            continue;  // an empty line
        }
        if (const auto row = rowOf(record)) {
            contents.rows.push_back(*row);
        } else {
            ++contents.damagedRows;
        }
    }
    if (!ours) {
        contents = LedgerContents{};
        contents.problem = "has a ledger header with other columns than format " +
                           std::to_string(kLedgerFormat) +
                           "'s, which a newer Orvanta Tool may have written";
    }
    return contents;
}

bool alreadyDone(const std::vector<LedgerRow>& rows, std::string_view command,
                 std::string_view serial, std::string_view sha256) {
    if (serial.empty()) {
        return false;
    }
    return std::ranges::any_of(rows, [&](const LedgerRow& row) {
        return row.result == ledger_result::kOk && row.command == command && row.serial == serial &&
               equalIgnoringCase(row.fileSha256, sha256);
    });
}

}  // namespace orvanta
