/*
 * Reads a whole Intel HEX text in a plain way, to be compared with the real loader. loadHexText
 * cuts the text into lines, or into 1023-character pieces of longer ones, and hands each to judge,
 * which stores data bytes in the HexLoad and keeps base address, byte count and end flag in a
 * State that lasts for one call. Reading stops at the first refused record or at the end record.
 * Without an end record the load fails as well, and a failed load is cleared again.
 */
#include "tests/fuzz/ReferenceHexReader.h"

#include <algorithm>
#include <string>

namespace orvanta::reference {
namespace {

constexpr std::size_t kPiece = 1023;

int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The field of width characters at position at, or -1 when one of them is no hex digit.
long field(std::string_view record, std::size_t at, std::size_t width) {
    long value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const int digit = digitValue(record[at + i]);
        if (digit < 0) {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

struct State {
    HexLoad& load;
    uint64_t base = 0;
    uint64_t count = 0;
    bool endSeen = false;
};

// One record, its line end removed: true when taken.
bool judge(std::string_view record, State& state) {
    // The shortest record has 11 characters: the colon, 2 for the length, 4 for the address, 2 for
    // the type and 2 for the checksum.
    if (record.size() < 11 || record[0] != ':') {
        return false;
    }
    const long length = field(record, 1, 2);
    // field does not check its range, so this comparison must come before the data and checksum
    // are read. A length of 16 needs 43 characters; further ones are ignored.
    if (length < 0 || record.size() < 2 * static_cast<std::size_t>(length) + 11) {
        return false;
    }
    const long address = field(record, 3, 4);
    const long type = field(record, 7, 2);
    if (address < 0 || type < 0) {
        return false;
    }
    if (state.base + static_cast<uint64_t>(address) + static_cast<uint64_t>(length) >
        HexLoad::kImageSize) {
        return false;
    }
    long sum = length + (address >> 8) + (address & 0xFF) + type;
    if (type == 0) {
        state.count += static_cast<uint64_t>(length);
        // Bytes are stored before the checksum is known; loadHexText clears them if the record is
        // refused.
        for (long i = 0; i < length; ++i) {
            const long byte = field(record, 9 + 2 * static_cast<std::size_t>(i), 2);
            if (byte < 0) {
                return false;
            }
            const std::size_t at = static_cast<std::size_t>(state.base) +
                                   static_cast<std::size_t>(address) + static_cast<std::size_t>(i);
            state.load.bytes[at] = static_cast<uint8_t>(byte);
            state.load.loaded[at] = 1;
            state.load.extent = std::max(state.load.extent, static_cast<uint32_t>(at + 1));
            sum += byte;
        }
        const long checksum = field(record, 9 + 2 * static_cast<std::size_t>(length), 2);
        // All bytes and the checksum add up to a multiple of 256: the record :0100000001FE gives 1
        // + 0 + 0 + 1 + 254 = 256.
        return checksum >= 0 && (sum + checksum) % 256 == 0;
    }
    if (type == 1) {
        state.endSeen = true;
        return true;
    }
    if ((type == 2 || type == 4) && length == 2) {
        const long value = field(record, 9, 4);
        const long checksum = field(record, 13, 2);
        if (value >= 0 && checksum >= 0 &&
            (sum + (value >> 8) + (value & 0xFF) + checksum) % 256 == 0) {
            // The value 0x1000 in type 2 and 0x0001 in type 4 both give base 0x10000. When the
            // checksum does not match, base keeps its value.
            state.base = static_cast<uint64_t>(value) * (type == 2 ? 16 : 65536);
        }
    }
    return true;
}

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

// Bytes at or above extent have not been written, so filling up to it is enough; extent is reset
// only afterwards.
void HexLoad::clear() {
    std::fill(bytes.begin(), bytes.begin() + extent, uint8_t{0xFF});
    std::fill(loaded.begin(), loaded.begin() + extent, uint8_t{0});
    extent = 0;
    result = 0;
    refusedLine = 0;
}

void loadHexText(std::string_view text, HexLoad& load) {
    load.clear();
    State state{load};
    uint64_t line = 1;
    std::size_t pos = 0;
    bool afterLf = false;
    bool refused = false;
    while (pos < text.size() && !refused && !state.endSeen) {
        // The empty line of "\n\r", skipped and not counted.
        if (afterLf && text[pos] == '\r' && (pos + 1 == text.size() || text[pos + 1] != '\n')) {
            afterLf = false;
            ++pos;
            continue;
        }
        afterLf = false;
        std::size_t k = 0;
        while (pos + k < text.size() && k <= kPiece && !isLineEnd(text[pos + k])) {
            ++k;
        }
        if (k < kPiece && pos + k < text.size()) {
            // A whole line and its line end, "\r\n" being one.
            refused = !judge(text.substr(pos, k), state);
            const bool crLf =
                text[pos + k] == '\r' && pos + k + 1 < text.size() && text[pos + k + 1] == '\n';
            afterLf = text[pos + k] == '\n';
            pos += k + (crLf ? 2 : 1);
            if (!refused) {
                ++line;
            }
        } else if (k < kPiece) {
            // The last line, without a line end.
            refused = !judge(text.substr(pos), state);
            pos = text.size();
        } else {
            // A piece of a longer line; the line end right after it comes as an empty line.
            const std::size_t piece = std::min(kPiece, text.size() - pos);
            refused = !judge(text.substr(pos, piece), state);
            // line is not advanced: the pieces of one line share its number.
            pos += piece;
        }
    }
    if (refused || !state.endSeen) {
        load.clear();
        load.result = -2;
        // 0 tells a missing end record from a refused line, as lines count from 1.
        load.refusedLine = refused ? line : 0;
        return;
    }
    load.result = static_cast<int32_t>(std::min<uint64_t>(state.count, 0x7FFFFFFF));
}

}  // namespace orvanta::reference
