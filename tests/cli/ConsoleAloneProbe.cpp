// Runs orvanta-cli.exe as Explorer would, in a console of its own, or in this probe's console
// as a prompt would, and prints what that console showed, whether the program stayed open
// until a key was pressed, and its exit status. Run by the window stage, where Wine has a
// display to give a new console a window.
// Usage: orvanta-console-probe own|shared CLI_EXE [ARGUMENT...]
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD kPollMs = 100;
constexpr int kPolls = 300;
constexpr DWORD kStartUpMs = 3000;
constexpr const wchar_t* kClosingLine = L"Press any key to close this window.";

std::wstring quoted(const wchar_t* argument) {
    return std::wstring(L"\"") + argument + L"\"";
}

// The console's whole screen buffer, its lines without trailing blanks.
std::wstring screenText() {
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::wstring text;
    if (screen == INVALID_HANDLE_VALUE || GetConsoleScreenBufferInfo(screen, &info) == 0) {
        return text;
    }
    std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, line.data(), info.dwSize.X, COORD{0, row}, &read);
        std::wstring shown = line.substr(0, read);
        shown.erase(shown.find_last_not_of(L' ') + 1);
        text += shown + L"\n";
    }
    CloseHandle(screen);
    return text;
}

void pressKey() {
    const HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    INPUT_RECORD key{};
    key.EventType = KEY_EVENT;
    key.Event.KeyEvent.bKeyDown = TRUE;
    key.Event.KeyEvent.wRepeatCount = 1;
    key.Event.KeyEvent.wVirtualKeyCode = VK_SPACE;
    key.Event.KeyEvent.uChar.UnicodeChar = L' ';
    DWORD written = 0;
    WriteConsoleInputW(input, &key, 1, &written);
    CloseHandle(input);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: orvanta-console-probe own|shared CLI_EXE [ARGUMENT...]\n", stderr);
        return 2;
    }
    // The report goes where standard output went at the start, whatever console comes later.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const bool own = std::wstring(argv[1]) == L"own";
    std::wstring command = quoted(argv[2]);
    for (int i = 3; i < argc; ++i) {
        command += L" " + quoted(argv[i]);
    }
    if (!own) {
        FreeConsole();
        AllocConsole();
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                       own ? CREATE_NEW_CONSOLE : 0, nullptr, nullptr, &startup, &process) == 0) {
        std::fprintf(stderr, "cannot start the program: %lu\n", GetLastError());
        return 1;
    }
    if (own) {
        // Its console is reached by attaching to it, which adds this probe to the console's
        // processes: only once the program has looked whether it is alone there.
        FreeConsole();
        Sleep(kStartUpMs);
        for (int i = 0; i < kPolls && AttachConsole(process.dwProcessId) == 0; ++i) {
            Sleep(kPollMs);
        }
    }
    bool waitedForKey = false;
    std::wstring shown;
    for (int i = 0; i < kPolls; ++i) {
        const bool ended = WaitForSingleObject(process.hProcess, kPollMs) == WAIT_OBJECT_0;
        shown = screenText();
        if (ended) {
            break;
        }
        if (shown.find(kClosingLine) != std::wstring::npos) {
            // Still open a while after it said so: it waits for the key, not for time.
            waitedForKey = WaitForSingleObject(process.hProcess, 1000) == WAIT_TIMEOUT;
            pressKey();
            WaitForSingleObject(process.hProcess, kPollMs * kPolls);
            break;
        }
    }
    DWORD status = STILL_ACTIVE;
    GetExitCodeProcess(process.hProcess, &status);
    if (status == STILL_ACTIVE) {
        TerminateProcess(process.hProcess, 99);
    }
    std::wstring report = shown + L"waited for a key " + (waitedForKey ? L"1" : L"0") + L"\nexit " +
                          std::to_wstring(status) + L"\n";
    // Written as UTF-8 to the file the stage reads, whichever console this probe has.
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, report.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, report.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
    utf8.pop_back();
    DWORD written = 0;
    WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    return 0;
}
