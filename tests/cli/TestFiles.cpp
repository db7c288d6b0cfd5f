// The temporary folder and file helpers of the command-line tests, alike on every platform.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "tests/cli/RunCli.h"

namespace orvanta::testing {

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

}  // namespace orvanta::testing
