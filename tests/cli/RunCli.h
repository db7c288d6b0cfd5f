#pragma once
// Runs orvanta-cli as a separate process, as a user or a script does.
#include <filesystem>
#include <string>
#include <vector>

namespace orvanta::testing {

struct CliResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
    std::vector<std::string> outLines() const;
};

// Runs the built orvanta-cli with these arguments in folder, standard input empty.
CliResult runCli(const std::vector<std::string>& arguments, const std::filesystem::path& folder);

// A fresh empty folder for one test, removed with the object.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::vector<uint8_t> readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

}  // namespace orvanta::testing
