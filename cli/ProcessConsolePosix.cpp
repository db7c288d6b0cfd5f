#include <unistd.h>

#include "cli/ProcessConsole.h"

namespace orvanta::cli {

ProcessConsole::ProcessConsole(int argc, char** argv)
    : arguments_(argv, argv + argc), drawsProgress_(::isatty(STDERR_FILENO) != 0) {}

ProcessConsole::~ProcessConsole() = default;

}  // namespace orvanta::cli
