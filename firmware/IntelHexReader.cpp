#include "firmware/IntelHexReader.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "files/FileSystem.h"

namespace orvanta {

namespace {

constexpr uint8_t kRecordData = 0x00;
constexpr uint8_t kRecordEndOfFile = 0x01;
constexpr uint8_t kRecordExtendedSegment = 0x02;
constexpr uint8_t kRecordExtendedLinear = 0x04;
constexpr std::size_t kShortestLine = 11;
constexpr std::size_t kDataOffset = 9;

constexpr std::array<int8_t, 256> kHexValue = [] {
    std::array<int8_t, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 10; ++i) {
        table['0' + i] = static_cast<int8_t>(i);
    }
    for (int i = 0; i < 6; ++i) {
        table['a' + i] = static_cast<int8_t>(10 + i);
        table['A' + i] = static_cast<int8_t>(10 + i);
    }
    return table;
}();

// The byte at p and p + 1, or -1 when either is not a hex digit.
inline int hexByte(const char* p) {
    const int high = kHexValue[static_cast<uint8_t>(p[0])];
    const int low = kHexValue[static_cast<uint8_t>(p[1])];
    return (high | low) < 0 ? -1 : (high << 4) | low;
}

inline int32_t hexWord(const char* p) {
    const int high = hexByte(p);
    const int low = hexByte(p + 2);
    return (high | low) < 0 ? -1 : (high << 8) | low;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool IntelHexReader::parseLine(std::string_view line) {
    if (line.empty() || line[0] != ':' || line.size() < kShortestLine) {
        return false;
    }
    const char* text = line.data();
    const int length = hexByte(text + 1);
    if (length < 0 || line.size() < 2 * static_cast<std::size_t>(length) + kShortestLine) {
        return false;
    }
    const int32_t address = hexWord(text + 3);
    const int type = hexByte(text + 7);
    if (address < 0 || type < 0) {
        return false;
    }
    // The base in force before this record; the sum is 64-bit so a base near 4 GiB cannot
    // wrap it below the image's end.
    const uint64_t end = uint64_t{image_.baseAddress} + static_cast<uint64_t>(address) +
                         static_cast<uint64_t>(length);
    if (end >= FirmwareImage::Capacity) {
        return false;
    }
    unsigned sum = static_cast<unsigned>(length) + (static_cast<unsigned>(address) >> 8) +
                   (static_cast<unsigned>(address) & 0xFF) + static_cast<unsigned>(type);

    switch (type) {
        case kRecordData: {
            image_.dataByteCount += length;
            const uint32_t start = image_.baseAddress + static_cast<uint32_t>(address);
            uint8_t* destination = image_.bytes.data() + start;
            const char* digits = text + kDataOffset;
            for (int i = 0; i < length; ++i) {
                const int value = hexByte(digits + 2 * i);
                if (value < 0) {
                    image_.markLoaded(start, static_cast<uint32_t>(i));
                    return false;
                }
                destination[i] = static_cast<uint8_t>(value);
                sum += static_cast<unsigned>(value);
            }
            image_.markLoaded(start, static_cast<uint32_t>(length));
            const int checksum = hexByte(digits + 2 * length);
            return checksum >= 0 && ((sum + static_cast<unsigned>(checksum)) & 0xFF) == 0;
        }
        case kRecordEndOfFile:
            image_.endSeen = 1;
            return true;
        case kRecordExtendedSegment:
        case kRecordExtendedLinear: {
            if (length != 2) {
                return true;
            }
            const int32_t value = hexWord(text + kDataOffset);
            const int checksum = hexByte(text + kDataOffset + 4);
            // A broken address record is skipped, not refused: the old base stays.
            if (value < 0 || checksum < 0) {
                return true;
            }
            sum += (static_cast<unsigned>(value) >> 8) + (static_cast<unsigned>(value) & 0xFF) +
                   static_cast<unsigned>(checksum);
            if ((sum & 0xFF) == 0) {
                image_.baseAddress = static_cast<uint32_t>(value)
                                     << (type == kRecordExtendedLinear ? 16 : 4);
            }
            return true;
        }
        default:
            return true;
    }
}

int32_t IntelHexReader::load(const char* path, const uint8_t*& out) {
    image_.reset();
    std::unique_ptr<std::FILE, FileCloser> file(files::openRegularFile(path));
    if (!file) {
        return kLoadCannotOpen;
    }
    char* const buffer = chunk_.data();
    std::size_t position = 0;
    std::size_t filled = 0;
    bool atEnd = false;
    for (;;) {
        // Keep at least one whole piece plus its line end in view, so a piece is never cut
        // by the chunk boundary.
        while (!atEnd && filled - position <= kLinePieceMax) {
            std::memmove(buffer, buffer + position, filled - position);
            filled -= position;
            position = 0;
            const std::size_t got =
                std::fread(buffer + filled, 1, chunk_.size() - filled, file.get());
            if (got == 0) {
                if (std::ferror(file.get())) {
                    return kLoadCannotOpen;
                }
                atEnd = true;
            }
            filled += got;
        }
        if (position == filled) {
            break;
        }
        char* const start = buffer + position;
        const std::size_t available = filled - position;
        const std::size_t scanned = available < kLinePieceMax + 1 ? available : kLinePieceMax + 1;
        auto* const newline = static_cast<char*>(std::memchr(start, '\n', scanned));
        std::size_t pieceLength;
        std::size_t consumed;
        if (newline != nullptr) {
            consumed = static_cast<std::size_t>(newline - start) + 1;
            pieceLength = consumed;
            if (consumed >= 2 && newline[-1] == '\r') {
                // "\r\n" becomes "\n" in place, so the line stays one contiguous view.
                newline[-1] = '\n';
                pieceLength = consumed - 1;
            }
            if (pieceLength > kLinePieceMax) {
                // 1023 characters and then the line end on its own, as a 1024-byte line
                // buffer reads them.
                pieceLength = kLinePieceMax;
                consumed = kLinePieceMax;
            }
        } else {
            // No line end among the next 1024 characters, or the file's last line.
            pieceLength = available < kLinePieceMax ? available : kLinePieceMax;
            consumed = pieceLength;
        }
        if (!parseLine(std::string_view(start, pieceLength))) {
            return kLoadRefused;
        }
        position += consumed;
        if (image_.endSeen != 0) {
            break;
        }
    }
    out = image_.bytes.data();
    return image_.dataByteCount;
}

}  // namespace orvanta
