#include "tests/cli/RunCli.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace orvanta::testing {

namespace {

// Starts orvanta-cli in folder with standard output and error on pipes.
pid_t startCli(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& folder, const std::function<void()>& beforeExec,
               int& out, int& err) {
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(errPipe[0]);
        if (chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        if (beforeExec) {
            beforeExec();
        }
        std::vector<char*> argv;
        std::string name = program.string();
        argv.push_back(name.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(name.c_str(), argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    out = outPipe[0];
    err = errPipe[0];
    return child;
}

// Reads what is there from both pipes; false once both have ended.
bool readPipes(int& out, int& err, CliResult& result) {
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int* owners[2] = {&out, &err};
    if (out < 0 && err < 0) {
        return false;
    }
    if (poll(fds, 2, -1) < 0) {
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
        if (got > 0) {
            sinks[i]->append(buffer, static_cast<std::size_t>(got));
        } else {
            close(fds[i].fd);
            *owners[i] = -1;
        }
    }
    return true;
}

int waitForExit(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::filesystem::path cliProgram() {
    return ORVANTA_CLI_PATH;
}

CliResult runCli(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                 const std::function<void()>& beforeExec) {
    return runProgram(cliProgram(), arguments, folder, beforeExec);
}

CliResult runProgram(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                     const std::function<void()>& beforeExec) {
    int out = -1;
    int err = -1;
    const pid_t child = startCli(program, arguments, folder, beforeExec, out, err);
    CliResult result;
    while (readPipes(out, err, result)) {
    }
    result.exitCode = waitForExit(child);
    return result;
}

CliProcess::CliProcess(const std::vector<std::string>& arguments,
                       const std::filesystem::path& folder) {
    child_ = startCli(cliProgram(), arguments, folder, {}, out_, err_);
}

CliProcess::~CliProcess() {
    if (child_ > 0) {
        kill(child_, SIGKILL);
        finish();
    }
}

bool CliProcess::waitForLine(const std::string& line) {
    for (;;) {
        std::size_t end = 0;
        while ((end = result_.out.find('\n', scanned_)) != std::string::npos) {
            const bool found = result_.out.compare(scanned_, end - scanned_, line) == 0;
            scanned_ = end + 1;
            if (found) {
                return true;
            }
        }
        if (out_ < 0 || !readPipes(out_, err_, result_)) {
            return false;
        }
    }
}

void CliProcess::sendSignal(int signal) {
    kill(child_, signal);
}

CliResult CliProcess::finish() {
    while (readPipes(out_, err_, result_)) {
    }
    if (child_ > 0) {
        result_.exitCode = waitForExit(child_);
        child_ = -1;
    }
    return result_;
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-cli-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

}  // namespace orvanta::testing
