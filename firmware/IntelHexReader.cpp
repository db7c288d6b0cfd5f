#include "firmware/IntelHexReader.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cstdio>
#include <cstring>
#include <memory>
#include <span>

#include "files/FileDigest.h"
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

#ifdef __SSE2__
// Sixteen data bytes, the usual record, decoded at once: stores the bytes that the 32 hex
// digits at p spell and returns their sum; -1, with nothing stored, when one of the 32
// characters is not a hex digit.
inline int decodeSixteen(const char* p, uint8_t* destination) {
    // Each 16-bit lane of the result: the high nibble in its low byte, the low nibble above.
    const auto nibblePairs = [](const char* at, bool& valid) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i lower = _mm_or_si128(c, _mm_set1_epi8(0x20));
        // Signed compares: characters from 0x80 on are negative and fail both ranges.
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('0' - 1)),
                                            _mm_cmplt_epi8(c, _mm_set1_epi8('9' + 1)));
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                             _mm_cmplt_epi8(lower, _mm_set1_epi8('f' + 1)));
        valid = valid && _mm_movemask_epi8(_mm_or_si128(digit, letter)) == 0xFFFF;
        // A digit's value is its low four bits, a letter's its low four bits + 9.
        const __m128i nibbles = _mm_add_epi8(_mm_and_si128(c, _mm_set1_epi8(0x0F)),
                                             _mm_and_si128(letter, _mm_set1_epi8(9)));
        return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(nibbles, _mm_set1_epi16(0x00FF)), 4),
                            _mm_srli_epi16(nibbles, 8));
    };
    bool valid = true;
    const __m128i first = nibblePairs(p, valid);
    const __m128i second = nibblePairs(p + 16, valid);
    if (!valid) {
        return -1;
    }
    const __m128i bytes = _mm_packus_epi16(first, second);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination), bytes);
    const __m128i sums = _mm_sad_epu8(bytes, _mm_setzero_si128());
    return _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
}
#endif

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The position of the first line end: "\n", "\r\n" or a lone "\r" (classic Mac files), or
// scanned when none of the first scanned characters is one.
std::size_t findLineEnd(const char* start, std::size_t available, std::size_t scanned) {
    // Most lines are data records whose line end follows their checksum: no search. Every
    // character before it is then read as a hex digit, so a line end among them would
    // refuse the record as it refuses the shorter line it would really end.
    if (start[0] == ':' && available > kShortestLine) {
        const int length = hexByte(start + 1);
        const std::size_t end = 2 * static_cast<std::size_t>(length) + kShortestLine;
        if (length >= 0 && end < scanned && hexByte(start + 7) == kRecordData &&
            (start[end] == '\n' || start[end] == '\r')) {
            return end;
        }
    }
    auto* const newline = static_cast<const char*>(std::memchr(start, '\n', scanned));
    const std::size_t beforeNewline =
        newline != nullptr ? static_cast<std::size_t>(newline - start) : scanned;
    auto* const carriageReturn = static_cast<const char*>(std::memchr(start, '\r', beforeNewline));
    return carriageReturn != nullptr ? static_cast<std::size_t>(carriageReturn - start)
                                     : beforeNewline;
}

// The characters of a line before its line end ("\n", "\r\n" or "\r"), if it has one.
std::size_t recordLength(std::string_view line) {
    std::size_t n = line.size();
    if (n > 0 && line[n - 1] == '\n') {
        --n;
    }
    if (n > 0 && line[n - 1] == '\r') {
        --n;
    }
    return n;
}

}  // namespace

bool IntelHexReader::parseLine(std::string_view line) {
    // The line end is no part of the record: ":00000001F" and a line end is one character
    // short.
    const std::size_t characters = recordLength(line);
    if (characters < kShortestLine || line[0] != ':') {
        return false;
    }
    const char* text = line.data();
    const int length = hexByte(text + 1);
    if (length < 0 || characters < 2 * static_cast<std::size_t>(length) + kShortestLine) {
        return false;
    }
    const int32_t address = hexWord(text + 3);
    const int type = hexByte(text + 7);
    if (address < 0 || type < 0) {
        return false;
    }
    // The base in force before this record; the sum is 64-bit so a base near 4 GiB cannot
    // wrap it below the image's end.
    // A record may fill the image's last byte; only a byte beyond it refuses the record.
    const uint64_t end = uint64_t{image_.baseAddress} + static_cast<uint64_t>(address) +
                         static_cast<uint64_t>(length);
    if (end > FirmwareImage::Capacity) {
        return false;
    }
    unsigned sum = static_cast<unsigned>(length) + (static_cast<unsigned>(address) >> 8) +
                   (static_cast<unsigned>(address) & 0xFF) + static_cast<unsigned>(type);

    switch (type) {
        case kRecordData: {
            image_.countDataBytes(static_cast<uint32_t>(length));
            const uint32_t start = image_.baseAddress + static_cast<uint32_t>(address);
            uint8_t* destination = image_.bytes.data() + start;
            const char* digits = text + kDataOffset;
            int i = 0;
#ifdef __SSE2__
            // A record with a bad digit is redone byte by byte below, so that exactly the bytes
            // before the bad one are stored.
            if (length == 16) {
                const int decodedSum = decodeSixteen(digits, destination);
                if (decodedSum >= 0) {
                    sum += static_cast<unsigned>(decodedSum);
                    i = length;
                }
            }
#endif
            for (; i < length; ++i) {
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

int32_t IntelHexReader::refuse(int32_t result) {
    // Nothing of a refused file stays to be written, or to mix with the next load.
    image_.reset();
    return result;
}

std::optional<IntelHexReader::FileRead> IntelHexReader::lastRead() const {
    if (!fileOpened_) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(fileBytes_.data());
    return FileRead{fileBytes_.size(),
                    files::bytesSha256Hex(std::span<const uint8_t>(bytes, fileBytes_.size()))};
}

int32_t IntelHexReader::load(const char* path, const uint8_t*& out) {
    ++loads_;
    image_.reset();
    refusedLine_ = 0;
    fileBytes_.clear();
    fileOpened_ = false;
    stamp_.reset();
    std::unique_ptr<std::FILE, FileCloser> file(files::openRegularFile(path));
    if (!file) {
        return kLoadCannotOpen;
    }
    fileOpened_ = true;
    stamp_ = files::stampOf(file.get());
    char* const buffer = chunk_.data();
    std::size_t position = 0;
    std::size_t filled = 0;
    bool atEnd = false;
    bool afterLoneLf = false;
    uint64_t lineNumber = 1;
    for (;;) {
        // Keep at least one whole piece, its line end and the character after that in view,
        // so neither a piece nor a "\r\n" is cut by the chunk boundary.
        while (!atEnd && filled - position <= kLinePieceMax + 1) {
            std::memmove(buffer, buffer + position, filled - position);
            filled -= position;
            position = 0;
            const std::size_t got =
                std::fread(buffer + filled, 1, chunk_.size() - filled, file.get());
            if (got == 0) {
                if (std::ferror(file.get())) {
                    return refuse(kLoadCannotOpen);
                }
                atEnd = true;
            }
            fileBytes_.append(buffer + filled, got);
            filled += got;
        }
        if (position == filled) {
            break;
        }
        char* const start = buffer + position;
        const std::size_t available = filled - position;
        // "\n\r" ends a line and then an empty one, which is skipped: files with LF CR line
        // ends load like any other.
        if (afterLoneLf && start[0] == '\r' && (available < 2 || start[1] != '\n')) {
            afterLoneLf = false;
            ++position;
            continue;
        }
        afterLoneLf = false;
        const std::size_t scanned = available < kLinePieceMax + 1 ? available : kLinePieceMax + 1;
        const std::size_t lineEnd = findLineEnd(start, available, scanned);
        std::size_t pieceLength;
        std::size_t consumed;
        if (lineEnd == available && lineEnd < kLinePieceMax) {
            // The file's last line, without a line end: exactly the characters that are there.
            pieceLength = lineEnd;
            consumed = lineEnd;
            ++lineNumber;
        } else if (lineEnd < kLinePieceMax) {
            // Handed on as "\n", so the line stays one contiguous view.
            const bool crLf =
                start[lineEnd] == '\r' && lineEnd + 1 < available && start[lineEnd + 1] == '\n';
            afterLoneLf = start[lineEnd] == '\n';
            start[lineEnd] = '\n';
            pieceLength = lineEnd + 1;
            consumed = pieceLength + (crLf ? 1 : 0);
            ++lineNumber;
        } else if (lineEnd < scanned) {
            // 1023 characters and then the line end on its own, as a 1024-byte line buffer
            // reads them.
            pieceLength = kLinePieceMax;
            consumed = kLinePieceMax;
        } else {
            // No line end among the next 1024 characters, or the file's last line.
            pieceLength = available < kLinePieceMax ? available : kLinePieceMax;
            consumed = pieceLength;
        }
        if (!parseLine(std::string_view(start, pieceLength))) {
            refusedLine_ = lineNumber - (lineEnd < kLinePieceMax ? 1 : 0);
            return refuse(kLoadRefused);
        }
        position += consumed;
        if (image_.endSeen != 0) {
            break;
        }
    }
    // A file that ends before its end-of-file record may have been cut short.
    if (image_.endSeen == 0) {
        return refuse(kLoadRefused);
    }
    // What follows the end-of-file record counts too: the digest is the whole file's.
    while (!atEnd) {
        const std::size_t got = std::fread(buffer, 1, chunk_.size(), file.get());
        if (got == 0) {
            if (std::ferror(file.get())) {
                return refuse(kLoadCannotOpen);
            }
            atEnd = true;
        }
        fileBytes_.append(buffer, got);
    }
    out = image_.bytes.data();
    return image_.dataByteCount;
}

}  // namespace orvanta
