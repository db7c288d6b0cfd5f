/*
 * Turns bytes written to a named pipe into whole text lines without blocking: open prepares both
 * ends, and each call of lines drains the pipe and keeps an unfinished tail in pending_ for the
 * next call.
 */
#include "sim/gadget/ControlFifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orvanta::sim::gadget {

bool ControlFifo::open(const std::string& path) {
    if (::mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) {
        return false;
    }
    // Must come before the write end: a non-blocking open for writing fails with ENXIO while the
    // FIFO has no reader.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A writer of its own, so that the FIFO never reads as ended between two writers.
    keepOpen_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return fd_ >= 0 && keepOpen_ >= 0;
}

ControlFifo::~ControlFifo() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (keepOpen_ >= 0) {
        ::close(keepOpen_);
    }
}

std::vector<std::string> ControlFifo::lines() {
    char chunk[256];
    ssize_t n = 0;
    while (fd_ >= 0 && (n = ::read(fd_, chunk, sizeof chunk)) > 0) {
        pending_.append(chunk, static_cast<std::size_t>(n));
    }
    std::vector<std::string> complete;
    std::size_t end = 0;
    while ((end = pending_.find('\n')) != std::string::npos) {
        // With "a\n\nb" pending, this yields "a" and an empty line, and "b" stays.
        complete.push_back(pending_.substr(0, end));
        pending_.erase(0, end + 1);
    }
    return complete;
}

}  // namespace orvanta::sim::gadget
