#pragma once
// Intel HEX files for tests: a tiny writer and a temporary folder that cleans up after itself.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvanta::testing {

struct HexSegment {
    uint32_t address;
    std::vector<uint8_t> bytes;
};

// 16-byte data records with an extended linear address record wherever the upper 16 bits
// change, then an end-of-file record; "\n" line ends.
std::string hexText(const std::vector<HexSegment>& segments);
// Bytes 0 to length - 1 of a fixed pattern, the same for every call.
std::vector<uint8_t> patternBytes(std::size_t length);

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes content to name inside the folder; the full path.
    std::string write(const std::string& name, const std::string& content) const;
    std::string path(const std::string& name) const { return (root_ / name).string(); }

  private:
    std::filesystem::path root_;
};

}  // namespace orvanta::testing
