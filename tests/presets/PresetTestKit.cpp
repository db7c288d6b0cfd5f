/*
 * Gives the preset tests a scratch folder that goes away with its object, raw file reads and
 * writes, and the joining of messages into file bytes.
 */
#include "tests/presets/PresetTestKit.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tests/support/UniqueFolder.h"

namespace orvanta::testing {

ScratchFolder::ScratchFolder() : root_(makeUniqueFolder("presets-")) {}

ScratchFolder::~ScratchFolder() {
    // With an error_code, a failed removal does not throw, which in a destructor would end the
    // test program.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::vector<std::string> ScratchFolder::names() const {
    std::vector<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
        result.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, and the tests compare against fixed lists.
    std::sort(result.begin(), result.end());
    return result;
}

std::vector<uint8_t> readBytes(const std::string& path) {
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void writeSized(const std::string& path, long size) {
    // resize_file needs an existing file; truncating first drops old bytes, so the whole length
    // reads as zero.
    std::ofstream(path, std::ios::binary | std::ios::trunc).close();
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
}

std::vector<uint8_t> flatten(const std::vector<PresetMessage>& messages) {
    std::vector<uint8_t> bytes;
    bytes.reserve(messages.size() * 64);
    for (const PresetMessage& message : messages) {
        bytes.insert(bytes.end(), message.begin(), message.end());
    }
    return bytes;
}

}  // namespace orvanta::testing
