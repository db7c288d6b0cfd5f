// main's argv holds the command line in the ANSI code page, which lacks most letters; the wide
// command line has them all and is turned into UTF-8 here. Output: the console shows UTF-8
// once its output code page says so, and standard output and error are written in binary mode,
// so scripts get the same bytes and line ends ("\n") as on Linux.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "cli/ProcessConsole.h"

namespace orvanta::cli {
namespace {

std::string utf8FromWide(const wchar_t* text) {
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), bytes, nullptr, nullptr);
    utf8.pop_back();
    return utf8;
}

// The text bar moves the cursor with "\r" and erases with "\033[K": a console takes the
// escape once virtual terminal processing is on (Windows 10 and later).
bool enableTerminalEscapes(HANDLE console) {
    DWORD mode = 0;
    if (::GetConsoleMode(console, &mode) == 0) {
        return false;
    }
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

// A console that lists this process alone was made for it; a prompt's console lists the
// prompt too. Input that is not that console (redirected) is never waited on.
bool aloneInOwnConsole() {
    DWORD processes[2] = {};
    DWORD mode = 0;
    return ::GetConsoleProcessList(processes, 2) == 1 &&
           ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

}  // namespace

ProcessConsole::ProcessConsole(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide != nullptr) {
        for (int i = 0; i < count; ++i) {
            arguments_.push_back(utf8FromWide(wide[i]));
        }
        ::LocalFree(wide);
    } else {
        arguments_.assign(argv, argv + argc);
    }
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    if (::GetConsoleWindow() != nullptr) {
        earlierOutputCodePage_ = ::GetConsoleOutputCP();
        ::SetConsoleOutputCP(CP_UTF8);
    }
    startedInItsOwnConsole_ = aloneInOwnConsole();
    drawsProgress_ = ::_isatty(::_fileno(stderr)) != 0 &&
                     enableTerminalEscapes(::GetStdHandle(STD_ERROR_HANDLE));
}

ProcessConsole::~ProcessConsole() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (earlierOutputCodePage_ != 0) {
        ::SetConsoleOutputCP(earlierOutputCodePage_);
    }
}

void ProcessConsole::waitForKeyPress() const {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    ::FlushConsoleInputBuffer(input);
    INPUT_RECORD record{};
    DWORD read = 0;
    while (::ReadConsoleInputW(input, &record, 1, &read) != 0 && read == 1) {
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
            return;
        }
    }
}

}  // namespace orvanta::cli
