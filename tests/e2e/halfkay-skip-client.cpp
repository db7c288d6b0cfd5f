// halfkay-skip-client HIDRAW FILE.hex FLASH_SIZE: writes an Intel HEX image to a HalfKay
// bootloader (1024-byte blocks behind a 64-byte header) through a hidraw node, as PJRC's
// loader does and independently of orvanta-cli: the first block always, since it erases the
// chip, then only the blocks that hold data that is not blank, then the reboot frame. Prints
// "wrote N blocks, skipped M"; exit status 0 when every write went through.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBlockSize = 1024;
constexpr std::size_t kHeaderLength = 64;
constexpr uint32_t kRebootAddress = 0xFFFFFF;
// The first block waits for the erase; the bootloader NAKs it meanwhile.
constexpr auto kFirstBlockBound = std::chrono::seconds(10);
constexpr auto kBlockBound = std::chrono::seconds(2);
constexpr auto kRetryPause = std::chrono::milliseconds(10);

constexpr uint8_t kData = 0x00;
constexpr uint8_t kEndOfFile = 0x01;
constexpr uint8_t kSegmentAddress = 0x02;
constexpr uint8_t kLinearAddress = 0x04;

struct Image {
    std::vector<uint8_t> bytes;  // the flash, 0xFF where the file has nothing
    std::vector<bool> loaded;    // a block of the file's data, one flag per block
};

int hexValue(const std::string& line, std::size_t at) {
    return static_cast<int>(std::strtoul(line.substr(at, 2).c_str(), nullptr, 16));
}

bool readHex(const char* path, Image& image, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    uint32_t base = 0;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        const std::size_t count = line.size() > 9 ? static_cast<std::size_t>(hexValue(line, 1)) : 0;
        if (line[0] != ':' || line.size() != 11 + 2 * count) {
            error = "line " + std::to_string(number) + " is not a HEX record";
            return false;
        }
        int sum = 0;
        for (std::size_t i = 1; i < line.size(); i += 2) {
            sum += hexValue(line, i);
        }
        if (sum % 256 != 0) {
            error = "line " + std::to_string(number) + ": wrong checksum";
            return false;
        }
        const uint32_t offset = static_cast<uint32_t>(hexValue(line, 3) * 256 + hexValue(line, 5));
        const uint8_t type = static_cast<uint8_t>(hexValue(line, 7));
        const auto field16 = [&] {
            return static_cast<uint32_t>(hexValue(line, 9) * 256 + hexValue(line, 11));
        };
        if (type == kEndOfFile) {
            return true;
        }
        if (type == kSegmentAddress && count == 2) {
            base = field16() << 4;
        } else if (type == kLinearAddress && count == 2) {
            base = field16() << 16;
        } else if (type == kData) {
            for (std::size_t i = 0; i < count; ++i) {
                const uint32_t address = base + offset + static_cast<uint32_t>(i);
                if (address >= image.bytes.size()) {
                    error = "line " + std::to_string(number) + ": beyond the flash";
                    return false;
                }
                image.bytes[address] = static_cast<uint8_t>(hexValue(line, 9 + 2 * i));
                image.loaded[address / kBlockSize] = true;
            }
        }
    }
    error = "no end-of-file record";
    return false;
}

// Report id 0, the address in the header's first three bytes, the block after the header.
bool writeFrame(int fd, uint32_t address, const uint8_t* block, std::chrono::seconds bound) {
    std::vector<uint8_t> report(1 + kHeaderLength + kBlockSize, 0);
    report[1] = static_cast<uint8_t>(address);
    report[2] = static_cast<uint8_t>(address >> 8);
    report[3] = static_cast<uint8_t>(address >> 16);
    if (block != nullptr) {
        std::copy(block, block + kBlockSize, report.begin() + 1 + kHeaderLength);
    }
    const auto until = std::chrono::steady_clock::now() + bound;
    do {
        if (::write(fd, report.data(), report.size()) == static_cast<ssize_t>(report.size())) {
            return true;
        }
        std::this_thread::sleep_for(kRetryPause);
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

bool blank(const uint8_t* block) {
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        if (block[i] != 0xFF) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: halfkay-skip-client HIDRAW FILE.hex FLASH_SIZE\n");
        return 2;
    }
    const std::size_t flashSize = std::strtoul(argv[3], nullptr, 0);
    if (flashSize == 0 || flashSize % kBlockSize != 0) {
        std::fprintf(stderr, "halfkay-skip-client: %s is not a whole number of blocks\n", argv[3]);
        return 2;
    }
    Image image{std::vector<uint8_t>(flashSize, 0xFF),
                std::vector<bool>(flashSize / kBlockSize, false)};
    std::string error;
    if (!readHex(argv[2], image, error)) {
        std::fprintf(stderr, "halfkay-skip-client: %s: %s\n", argv[2], error.c_str());
        return 2;
    }
    const int fd = ::open(argv[1], O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    int written = 0;
    int skipped = 0;
    for (std::size_t address = 0; address < flashSize; address += kBlockSize) {
        const uint8_t* block = image.bytes.data() + address;
        const bool first = address == 0;
        if (!first && (!image.loaded[address / kBlockSize] || blank(block))) {
            ++skipped;
            continue;
        }
        if (!writeFrame(fd, static_cast<uint32_t>(address), block,
                        first ? kFirstBlockBound : kBlockBound)) {
            std::fprintf(stderr, "halfkay-skip-client: the block at 0x%zx was not taken\n",
                         address);
            ::close(fd);
            return 1;
        }
        ++written;
    }
    const bool rebooted = writeFrame(fd, kRebootAddress, nullptr, kBlockBound);
    ::close(fd);
    std::printf("wrote %d blocks, skipped %d\n", written, skipped);
    if (!rebooted) {
        std::fprintf(stderr, "halfkay-skip-client: the reboot frame was not taken\n");
        return 1;
    }
    return 0;
}
