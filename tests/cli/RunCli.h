#pragma once
// Runs orvanta-cli as a separate process, as a user or a script does.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvanta::testing {

struct CliResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
    std::vector<std::string> outLines() const;
};

// Runs the built orvanta-cli with these arguments in folder, standard input empty;
// beforeExec, when given, runs in the child first (limits, another user).
CliResult runCli(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                 const std::function<void()>& beforeExec = {});

#ifdef _WIN32
// As runCli, with another program; onLine, when given, gets each line of standard output as it
// comes (as the person at the bench reads it).
CliResult runProgramWatching(const std::filesystem::path& program,
                             const std::vector<std::string>& arguments,
                             const std::filesystem::path& folder,
                             const std::function<void(const std::string&)>& onLine);
#else
// The built orvanta-cli.
std::filesystem::path cliProgram();
// As runCli, with another copy of the program (one that another user can reach).
CliResult runProgram(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                     const std::function<void()>& beforeExec = {});
#endif

// orvanta-cli running in the background, for tests that act while it runs.
class CliProcess {
  public:
    CliProcess(const std::vector<std::string>& arguments, const std::filesystem::path& folder);
    // Kills a process still running.
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // Reads standard output until a line equal to line; false when the output ended first.
    bool waitForLine(const std::string& line);
    void sendSignal(int signal);
    // Reads everything to the end and waits for the process.
    CliResult finish();

  private:
    bool readSome();

    pid_t child_ = -1;
    int out_ = -1;
    int err_ = -1;
    CliResult result_;
    std::size_t scanned_ = 0;
};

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
