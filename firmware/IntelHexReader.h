#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/FileStamp.h"
#include "firmware/FirmwareImage.h"

namespace orvanta {

// Reads Intel HEX text into the firmware image. Worker thread only.
//
// A field (2 hex digits, 4 for an address or an address record's value) gives a value only
// when every one of its characters is a hexadecimal digit, upper or lower case.
class IntelHexReader {
  public:
    static constexpr int32_t kLoadCannotOpen = -1;
    static constexpr int32_t kLoadRefused = -2;
    // Lines of up to this many characters, line end included, are judged whole; longer ones
    // in pieces of this many characters, each piece judged as a line of its own.
    static constexpr std::size_t kLinePieceMax = 1023;

    explicit IntelHexReader(FirmwareImage& image) : image_(image) {}

    // Resets the image, then reads the file record by record up to the end-of-file record.
    // Returns the data byte count (0 or more, at most INT32_MAX) with out set to the image's
    // bytes; kLoadCannotOpen when the file cannot be opened or read, kLoadRefused when a line
    // is not an acceptable record or the file ends without an end-of-file record. On failure
    // out is unchanged and the image empty. "\r\n", "\n" and a lone "\r" end a line alike;
    // the empty line that "\n\r" would leave is skipped; a last line without a line end is
    // the characters that are there.
    int32_t load(const char* path, const uint8_t*& out);
    // After a load refused with kLoadRefused: the refused line, counted from 1; 0 when the
    // file lacked its end-of-file record.
    uint64_t refusedLine() const { return refusedLine_; }
    // One line, with or without its line end: true when taken (stored, applied or ignored).
    // A record is at least 11 characters long, its line end not counted.
    bool parseLine(std::string_view line);

    // The bytes the last load read from its file: their count and SHA-256, so a report names
    // what was written even when the file was replaced after a check. Nothing when the last
    // load could not open its file.
    struct FileRead {
        uint64_t size = 0;
        std::string sha256;  // 64 lower-case hexadecimal digits
    };
    std::optional<FileRead> lastRead() const;
    // How many loads this reader has begun, so that a caller can tell the image is still the
    // one its load left.
    uint64_t loads() const { return loads_; }
    // The stamp of the file the last load opened, to tell later whether it is still the same.
    const std::optional<files::FileStamp>& lastStamp() const { return stamp_; }

    FirmwareImage& image() { return image_; }
    const FirmwareImage& image() const { return image_; }

  private:
    static constexpr std::size_t kReadChunkBytes = 64 * 1024;

    // Empties the image and gives result.
    int32_t refuse(int32_t result);

    FirmwareImage& image_;
    uint64_t refusedLine_ = 0;
    uint64_t loads_ = 0;
    std::optional<files::FileStamp> stamp_;
    // The last load's file as read, kept for lastRead.
    std::string fileBytes_;
    bool fileOpened_ = false;
    // The file is read in chunks and split into lines here; lines never outlive one load.
    std::array<char, kReadChunkBytes> chunk_;
};

}  // namespace orvanta
