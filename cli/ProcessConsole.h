#pragma once
// The console that orvanta-cli runs in: its command line as UTF-8 text, and whether the
// progress bar can be drawn on standard error. On POSIX it also ignores SIGPIPE and SIGXFSZ,
// so that a reader that went away or a file-size limit is a failed write that the run
// handles, never the end of a transfer. On Windows it also switches the console to
// UTF-8 output for the run (and back), so that names with any letters print as they are.
#include <string>
#include <vector>

namespace orvanta::cli {

class ProcessConsole {
  public:
    // argc and argv as main received them; on Windows the wide command line is used instead.
    ProcessConsole(int argc, char** argv);
    ~ProcessConsole();
    ProcessConsole(const ProcessConsole&) = delete;
    ProcessConsole& operator=(const ProcessConsole&) = delete;

    // The program name first, as in argv.
    const std::vector<std::string>& arguments() const { return arguments_; }
    // Standard error is a terminal that takes the text bar's carriage return and erase.
    bool drawsProgress() const { return drawsProgress_; }
    // Standard output or error was closed when the process started; it now writes nowhere,
    // so that no file the run opens takes its place.
    bool startedWithoutOutput() const { return startedWithoutOutput_; }
    // The console is the program's own and closes with it: started from Explorer rather than
    // from a prompt, so what it printed would vanish at once. Never on POSIX.
    bool startedInItsOwnConsole() const { return startedInItsOwnConsole_; }
    // Blocks until a key is pressed in that console; returns at once when its input cannot
    // be read.
    void waitForKeyPress() const;

  private:
    std::vector<std::string> arguments_;
    bool drawsProgress_ = false;
    bool startedWithoutOutput_ = false;
    bool startedInItsOwnConsole_ = false;
    unsigned earlierOutputCodePage_ = 0;
};

}  // namespace orvanta::cli
