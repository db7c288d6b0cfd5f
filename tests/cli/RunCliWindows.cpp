// The Windows form of running orvanta-cli.exe: CreateProcessW with the arguments quoted as
// CommandLineToArgvW splits them, standard input from NUL, output and error through pipes.
// (CliProcess, which sends signals, is POSIX's.)
#include <windows.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "files/Utf8Paths.h"
#include "tests/cli/RunCli.h"
#include "tests/support/UniqueFolder.h"

namespace orvanta::testing {
namespace {

// Backslashes are literal unless they come before a quote; there they, and the quote, are
// escaped with one backslash each.
void appendQuoted(std::wstring& commandLine, const std::wstring& argument) {
    commandLine += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        commandLine.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        commandLine += c;
    }
    commandLine.append(backslashes * 2, L'\\');
    commandLine += L'"';
}

// Everything the pipe gives until it closes; onLine, when given, gets each line as it comes.
std::string readAll(HANDLE pipe, const std::function<void(const std::string&)>& onLine = {}) {
    std::string text;
    std::size_t lineStart = 0;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) {
        text.append(buffer, got);
        for (std::size_t end; onLine && (end = text.find('\n', lineStart)) != std::string::npos;
             lineStart = end + 1) {
            std::string line = text.substr(lineStart, end - lineStart);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            onLine(line);
        }
    }
    return text;
}

struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

Pipe childWritesTo() {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Pipe pipe;
    if (::CreatePipe(&pipe.read, &pipe.write, &inherited, 0) == 0 ||
        ::SetHandleInformation(pipe.read, HANDLE_FLAG_INHERIT, 0) == 0) {
        throw std::runtime_error("CreatePipe failed");
    }
    return pipe;
}

}  // namespace

// beforeExec (limits, another user) has no Windows form; the tests that need it are POSIX's.
CliResult runCli(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                 const std::function<void()>& beforeExec) {
    if (beforeExec) {
        throw std::logic_error("runCli: no code runs in the child before it starts on Windows");
    }
    return runProgramWatching(ORVANTA_CLI_PATH, arguments, folder, {});
}

CliResult runProgramWatching(const std::filesystem::path& program,
                             const std::vector<std::string>& arguments,
                             const std::filesystem::path& folder,
                             const std::function<void(const std::string&)>& onLine) {
    std::wstring commandLine;
    appendQuoted(commandLine, program.wstring());
    for (const std::string& argument : arguments) {
        commandLine += L' ';
        appendQuoted(commandLine, pathFromUtf8(argument).wstring());
    }

    const Pipe out = childWritesTo();
    const Pipe err = childWritesTo();
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE nothing = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inherited, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = out.write;
    startup.hStdError = err.write;
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                                          TRUE, 0, nullptr, folder.c_str(), &startup, &process);
    ::CloseHandle(out.write);
    ::CloseHandle(err.write);
    ::CloseHandle(nothing);
    if (started == 0) {
        ::CloseHandle(out.read);
        ::CloseHandle(err.read);
        throw std::runtime_error("CreateProcessW failed for " + program.string());
    }

    CliResult result;
    std::thread errReader([&] { result.err = readAll(err.read); });
    result.out = readAll(out.read, onLine);
    errReader.join();
    ::CloseHandle(out.read);
    ::CloseHandle(err.read);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    result.exitCode = static_cast<int>(exitCode);
    return result;
}

TempFolder::TempFolder() : path_(makeUniqueFolder("orvanta-cli-")) {}

}  // namespace orvanta::testing
