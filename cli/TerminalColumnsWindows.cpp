// The console's window width, where a POSIX terminal answers TIOCGWINSZ.
#include <windows.h>

#include <io.h>

#include <cstdlib>

#include "cli/TerminalColumns.h"

namespace orvanta::cli {

int terminalColumns(int fd) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const auto console = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (console != INVALID_HANDLE_VALUE && ::GetConsoleScreenBufferInfo(console, &info) != 0 &&
        info.srWindow.Right > info.srWindow.Left) {
        return info.srWindow.Right - info.srWindow.Left + 1;
    }
    if (const char* columns = std::getenv("COLUMNS")) {
        const int value = std::atoi(columns);
        if (value > 0) {
            return value;
        }
    }
    return 80;
}

}  // namespace orvanta::cli
